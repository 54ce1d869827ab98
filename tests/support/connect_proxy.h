#pragma once
#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

// An HTTP proxy on 127.0.0.1 (port chosen by the system) that speaks only
// CONNECT, as a client reaching https addresses uses it: it opens a tunnel to
// the target named and relays bytes both ways, or, when told to refuse,
// answers 403 and closes. It counts the tunnels it opened and records every
// target asked for. Runs on its own threads for the life of the object.
class ConnectProxy {
public:
    ConnectProxy();
    ~ConnectProxy();
    ConnectProxy(const ConnectProxy&) = delete;
    ConnectProxy& operator=(const ConnectProxy&) = delete;

    int port() const { return port_; }
    // "127.0.0.1:PORT", and the same as libcurl's proxy address.
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
    std::string url() const { return "http://" + address(); }

    void refuse(bool refusing) { refusing_ = refusing; }
    std::size_t tunnels() const { return tunnels_; }
    // The "host:port" of every CONNECT received, refused ones too, in order.
    std::vector<std::string> targets() const;

private:
    void accept_loop();
    void serve(std::intptr_t client);
    void track(std::intptr_t socket, bool open);

    std::intptr_t listener_ = -1;
    int port_ = 0;
    std::atomic<bool> refusing_ = false;
    std::atomic<std::size_t> tunnels_ = 0;
    std::atomic<bool> stopping_ = false;
    mutable std::mutex mutex_;
    std::vector<std::string> targets_;
    std::set<std::intptr_t> open_;
    std::vector<std::thread> threads_;
    std::thread acceptor_;
};
