#pragma once
#include <cstddef>

#include "loopback_socket.h"
#include "tcp_table.h"

// A port on 127.0.0.1 that completes TCP handshakes in the kernel and then
// never answers: nothing accepts its connections.
class SilentPort {
public:
    SilentPort() : fd_(listen_loopback(port_)) {}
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
    int port_ = 0;  // before fd_, which fills it
    int fd_;
};
