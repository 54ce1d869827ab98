#include "fake_server.h"

#include <chrono>
#include <stdexcept>

FakeServer::FakeServer() {
    server_.set_logger([this](const httplib::Request& request, const httplib::Response&) {
        RecordedRequest record{request.method, request.path, {}, {}, request.body};
        for (const auto& [name, value] : request.headers) record.headers.emplace(name, value);
        auto query_start = request.target.find('?');
        if (query_start != std::string::npos) record.query = request.target.substr(query_start + 1);
        std::lock_guard lock(mutex_);
        requests_.push_back(std::move(record));
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("fake server: cannot bind 127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeServer::~FakeServer() {
    server_.stop();
    thread_.join();
}

std::string FakeServer::base() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::vector<RecordedRequest> FakeServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::size_t FakeServer::count(const std::string& path) const {
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    for (const auto& request : requests_) n += request.path == path;
    return n;
}

void FakeServer::clear_requests() {
    std::lock_guard lock(mutex_);
    requests_.clear();
}
