// A TCP relay on 127.0.0.1 that makes a local server look far away: every byte
// is held for half the round trip in each direction, a new connection's first
// bytes wait one more round trip (the TCP handshake), and each direction may be
// capped to a link rate that all connections share (a FIFO bottleneck with a
// short queue).
//   delay_proxy LISTEN_PORT UPSTREAM_PORT RTT_MS [MBIT_PER_S]
// LISTEN_PORT 0 takes any free port. Prints "port N" once it listens; runs
// until killed.
#include <fcntl.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "loopback_socket.h"

namespace {

using Clock = std::chrono::steady_clock;
using Duration = std::chrono::nanoseconds;

// How much one connection may hold in one direction before the relay stops
// reading from it: about the receive window a Linux host grows to.
constexpr std::size_t WINDOW_BYTES = 4 << 20;
constexpr std::size_t READ_BYTES = 256 << 10;

// One direction of the bottleneck, shared by every connection.
struct Link {
    double bytes_per_second = 0;  // 0: no cap
    Clock::time_point free_at{};  // when the bytes accepted so far have left
    Duration queue_limit{};       // how far ahead of now it may be booked

    bool has_room(Clock::time_point now) const { return bytes_per_second == 0 || free_at - now <= queue_limit; }
    // When bytes accepted now have crossed the link.
    Clock::time_point cross(Clock::time_point now, std::size_t bytes) {
        if (bytes_per_second == 0) return now;
        const auto start = std::max(now, free_at);
        free_at = start + std::chrono::duration_cast<Duration>(std::chrono::duration<double>(bytes / bytes_per_second));
        return free_at;
    }
};

struct Chunk {
    Clock::time_point due;
    std::string bytes;  // empty: the sender closed its side
};

struct Direction {
    int from = -1;
    int to = -1;
    Link* link = nullptr;
    Clock::time_point earliest{};  // nothing is delivered before this
    std::deque<Chunk> queue;
    std::size_t queued = 0;
    std::size_t written = 0;  // of the first chunk
    bool read_done = false;
    bool write_done = false;

    bool wants_read(Clock::time_point now) const {
        return !read_done && queued < WINDOW_BYTES && link->has_room(now);
    }
    bool due(Clock::time_point now) const { return !queue.empty() && queue.front().due <= now; }
};

struct Connection {
    Direction up;    // client to server
    Direction down;  // server to client
    bool broken = false;
    bool finished() const { return broken || (up.write_done && down.write_done); }
};

int listen_on_loopback(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    const sockaddr_in address = loopback_address(port);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || listen(fd, 1024) != 0) return -1;
    return fd;
}

int port_of(int fd) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

int connect_upstream(int port) {
    const int fd = connect_loopback(port);
    if (fd >= 0) fcntl(fd, F_SETFL, O_NONBLOCK);
    return fd;
}

void no_delay(int fd) {
    int yes = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
}

class Relay {
public:
    Relay(int upstream_port, Duration one_way, double bytes_per_second)
        : upstream_port_(upstream_port), one_way_(one_way) {
        for (Link* link : {&up_link_, &down_link_}) {
            link->bytes_per_second = bytes_per_second;
            link->queue_limit = std::chrono::milliseconds(25);
        }
    }

    void run(int listener) {
        std::vector<pollfd> polled;
        std::vector<Direction*> readers;  // per polled entry: the direction reading from it, or null
        for (;;) {
            const auto now = Clock::now();
            polled.assign(1, pollfd{listener, POLLIN, 0});
            std::map<int, std::size_t> slot;
            auto want = [&](int fd, short events) {
                auto [at, added] = slot.emplace(fd, polled.size());
                if (added) polled.push_back(pollfd{fd, 0, 0});
                polled[at->second].events |= events;
            };
            Clock::time_point wake = now + std::chrono::milliseconds(100);
            for (auto& connection : connections_) {
                for (Direction* d : {&connection.up, &connection.down}) {
                    if (d->wants_read(now)) want(d->from, POLLIN);
                    if (d->due(now)) want(d->to, POLLOUT);
                    else if (!d->queue.empty()) wake = std::min(wake, d->queue.front().due);
                }
            }
            for (Link* link : {&up_link_, &down_link_}) {
                if (!link->has_room(now)) wake = std::min(wake, link->free_at - link->queue_limit);
            }
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(wake - now).count();
            poll(polled.data(), polled.size(), static_cast<int>(std::max<long long>(wait, 0)));

            if (polled[0].revents & POLLIN) accept_all(listener);
            std::map<int, short> ready;
            for (const auto& entry : polled) ready[entry.fd] = entry.revents;
            const auto after = Clock::now();
            for (auto& connection : connections_) {
                for (Direction* d : {&connection.up, &connection.down}) {
                    if (ready[d->from] & (POLLIN | POLLHUP | POLLERR)) read_from(*d, connection, after);
                    deliver(*d, connection, Clock::now());
                }
            }
            connections_.remove_if([](Connection& connection) {
                if (!connection.finished()) return false;
                close(connection.up.from);
                close(connection.down.from);
                return true;
            });
            // The link's room goes to whoever reads first: the next pass starts
            // with the next connection, so no connection waits behind the others
            // for good (as TCP's sharing of a bottleneck roughly does).
            if (connections_.size() > 1) connections_.splice(connections_.end(), connections_, connections_.begin());
        }
    }

private:
    void accept_all(int listener) {
        for (;;) {
            int client = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK);
            if (client < 0) return;
            int server = connect_upstream(upstream_port_);
            if (server < 0) {
                close(client);
                continue;
            }
            no_delay(client);
            no_delay(server);
            const auto now = Clock::now();
            Connection& connection = connections_.emplace_back();
            connection.up.from = client;
            connection.up.to = server;
            connection.up.link = &up_link_;
            connection.up.earliest = now + 2 * one_way_;
            connection.down.from = server;
            connection.down.to = client;
            connection.down.link = &down_link_;
        }
    }

    void read_from(Direction& d, Connection& connection, Clock::time_point now) {
        if (!d.wants_read(now)) return;
        std::string bytes(READ_BYTES, '\0');
        const ssize_t got = read(d.from, bytes.data(), bytes.size());
        if (got < 0 && (errno == EAGAIN || errno == EINTR)) return;
        if (got < 0 && errno != ECONNRESET) {
            connection.broken = true;
            return;
        }
        bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        if (bytes.empty()) d.read_done = true;
        const auto due = std::max(d.link->cross(now, bytes.size()), d.earliest) + one_way_;
        d.queued += bytes.size();
        d.queue.push_back(Chunk{due, std::move(bytes)});
    }

    void deliver(Direction& d, Connection& connection, Clock::time_point now) {
        while (d.due(now)) {
            Chunk& chunk = d.queue.front();
            if (chunk.bytes.empty()) {
                shutdown(d.to, SHUT_WR);
                d.write_done = true;
                d.queue.pop_front();
                continue;
            }
            const ssize_t sent = send(d.to, chunk.bytes.data() + d.written, chunk.bytes.size() - d.written, MSG_NOSIGNAL);
            if (sent < 0) {
                if (errno != EAGAIN && errno != EINTR) connection.broken = true;
                return;
            }
            d.written += static_cast<std::size_t>(sent);
            if (d.written < chunk.bytes.size()) return;
            d.queued -= chunk.bytes.size();
            d.written = 0;
            d.queue.pop_front();
        }
    }

    int upstream_port_;
    Duration one_way_;
    Link up_link_;
    Link down_link_;
    std::list<Connection> connections_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: delay_proxy LISTEN_PORT UPSTREAM_PORT RTT_MS [MBIT_PER_S]\n");
        return 2;
    }
    const int upstream = std::atoi(argv[2]);
    const auto one_way = std::chrono::microseconds(static_cast<long long>(std::atof(argv[3]) * 500));
    const double bytes_per_second = argc > 4 ? std::atof(argv[4]) * 1e6 / 8 : 0;
    signal(SIGPIPE, SIG_IGN);
    const int listener = listen_on_loopback(std::atoi(argv[1]));
    if (listener < 0) {
        std::perror("listen");
        return 1;
    }
    std::printf("port %d\n", port_of(listener));
    std::fflush(stdout);
    Relay(upstream, one_way, bytes_per_second).run(listener);
}
