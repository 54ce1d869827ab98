#pragma once
#include <atomic>
#include <cstddef>
#include <thread>

// An HTTP/1.1 server on 127.0.0.1 that answers the first request on each
// connection with a kept-alive "200 OK" and closes the connection unanswered
// once the next request on it has come: a server that ends a kept connection
// just as the client sends on it again. One connection at a time.
class ClosingServer {
public:
    ClosingServer();
    ~ClosingServer();
    ClosingServer(const ClosingServer&) = delete;
    ClosingServer& operator=(const ClosingServer&) = delete;

    int port() const { return port_; }
    std::size_t connections() const { return connections_; }

private:
    void serve(const std::stop_token& stop);

    int port_ = 0;  // before fd_, which fills it
    int fd_;
    std::atomic<std::size_t> connections_ = 0;
    std::jthread thread_;
};
