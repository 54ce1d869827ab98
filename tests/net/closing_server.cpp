#include "closing_server.h"

#include <poll.h>

#include <string>

#include "loopback_socket.h"

namespace {

// Waits for the socket to be readable, looking at the stop request between
// short waits; false once it is requested.
bool readable(int fd, const std::stop_token& stop) {
    pollfd entry{.fd = fd, .events = POLLIN, .revents = 0};
    while (!stop.stop_requested()) {
        if (poll(&entry, 1, 50) > 0) return true;
    }
    return false;
}

// Reads up to the end of a request's head; false when the connection ended first.
bool read_request(int fd, const std::stop_token& stop) {
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
        if (!readable(fd, stop)) return false;
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0) return false;
        head.append(buffer, static_cast<std::size_t>(got));
    }
    return true;
}

}  // namespace

ClosingServer::ClosingServer() : fd_(listen_loopback(port_)) {
    thread_ = std::jthread([this](const std::stop_token& stop) { serve(stop); });
}

ClosingServer::~ClosingServer() {
    thread_.request_stop();
    thread_.join();
    close(fd_);
}

void ClosingServer::serve(const std::stop_token& stop) {
    static constexpr std::string_view ANSWER = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
    while (readable(fd_, stop)) {
        const int connection = accept(fd_, nullptr, nullptr);
        if (connection < 0) continue;
        ++connections_;
        if (read_request(connection, stop) && write(connection, ANSWER.data(), ANSWER.size()) > 0) {
            read_request(connection, stop);
        }
        close(connection);
    }
}
