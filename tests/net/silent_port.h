#pragma once
#include <cstddef>

#include "loopback_socket.h"
#include "tcp_table.h"

// A port on 127.0.0.1 that completes TCP handshakes in the kernel and then
// never answers: nothing accepts its connections.
class SilentPort {
public:
    SilentPort() : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address = loopback_address(0);
        socklen_t size = sizeof address;
        bind(fd_, reinterpret_cast<const sockaddr*>(&address), size);
        listen(fd_, 8);
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
    }
    ~SilentPort() { close(fd_); }
    SilentPort(const SilentPort&) = delete;
    SilentPort& operator=(const SilentPort&) = delete;

    int port() const { return port_; }
    // Connections made to it, waiting to be accepted.
    std::size_t queued() const {
        for (const auto& socket : tcp_sockets()) {
            if (socket.local_port == port_ && socket.state == TCP_STATE_LISTEN) return socket.receive_queue;
        }
        return 0;
    }

private:
    int fd_;
    int port_ = 0;
};
