#include "fake_server.h"

#include <chrono>
#include <stdexcept>

#include "hang_guard.h"

FakeServer::FakeServer(std::size_t worker_threads) {
    // httplib gives each kept-alive connection a thread of its own; clients
    // that hold many connections need a pool at least as large.
    if (worker_threads > 0) {
        server_.new_task_queue = [worker_threads] { return new httplib::ThreadPool(worker_threads); };
    }
    // httplib reads the body only after routing and logs after answering. A
    // request is counted as pending when it arrives and recorded when logged;
    // readers wait for pending requests, so a client that has its answer
    // always finds its request in the record.
    server_.set_pre_routing_handler([this](const httplib::Request&, httplib::Response&) {
        std::lock_guard lock(mutex_);
        ++pending_;
        return httplib::Server::HandlerResponse::Unhandled;
    });
    server_.set_logger([this](const httplib::Request& request, const httplib::Response&) {
        RecordedRequest record{request.method, request.path, {}, {}, request.body};
        for (const auto& [name, value] : request.headers) record.headers.emplace(name, value);
        auto query_start = request.target.find('?');
        if (query_start != std::string::npos) record.query = request.target.substr(query_start + 1);
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(std::move(record));
            if (pending_ > 0) --pending_;
        }
        settled_.notify_all();
    });
    // A connection waits for its next request, and a request for its bytes, as
    // long as the hang guard: with httplib's 5 s, a new connection whose first
    // request came late from a client slowed by a loaded machine was closed
    // unanswered, and the client failed with "Empty reply from server" (seen
    // under Wine, where the polling of every kept connection goes through the
    // one wineserver). Clients close their connections when they end.
    server_.set_keep_alive_timeout(HANG_GUARD.count());
    server_.set_read_timeout(HANG_GUARD.count(), 0);
    // Answers go out at once instead of waiting for Nagle's delayed ACK.
    server_.set_tcp_nodelay(true);
    socket_t listening = INVALID_SOCKET;
    server_.set_socket_options([&listening](socket_t socket) {
        httplib::default_socket_options(socket);
        listening = socket;
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("fake server: cannot bind 127.0.0.1");
    // httplib listens with a backlog of 5: a client opening many connections at
    // once would have the rest of its SYNs dropped and resent a second later.
    ::listen(listening, SOMAXCONN);
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeServer::~FakeServer() {
    server_.stop();
    thread_.join();
}

std::string FakeServer::base() const {
    // Routes are registered while the server runs, and every request takes this
    // lock before it is routed. Taking it here orders the routes registered so far
    // before any request made with the address, even one from another process,
    // whose order ThreadSanitizer cannot see.
    std::lock_guard lock(mutex_);
    return "http://127.0.0.1:" + std::to_string(port_);
}

std::unique_lock<std::mutex> FakeServer::settled_lock() const {
    std::unique_lock lock(mutex_);
    settled_.wait_for(lock, std::chrono::seconds(5), [this] { return pending_ == 0; });
    return lock;
}

std::vector<RecordedRequest> FakeServer::requests() const {
    auto lock = settled_lock();
    return requests_;
}

std::size_t FakeServer::count(const std::string& path) const {
    auto lock = settled_lock();
    std::size_t n = 0;
    for (const auto& request : requests_) n += request.path == path;
    return n;
}

void FakeServer::clear_requests() {
    auto lock = settled_lock();
    requests_.clear();
}
