#pragma once
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

// An HTTP server on 127.0.0.1 with a port chosen by the system, running on its
// own thread for the life of the object, recording every request it answers.
struct RecordedRequest {
    std::string method;
    std::string path;  // without the query
    std::string query; // raw, without "?"
    httplib::Headers headers;  // names compared without case
    std::string body;
};

class FakeServer {
public:
    // worker_threads: how many connections it serves at once (0: the library's default).
    explicit FakeServer(std::size_t worker_threads = 0);
    ~FakeServer();
    FakeServer(const FakeServer&) = delete;
    FakeServer& operator=(const FakeServer&) = delete;

    // Register handlers before or after start; httplib routes by regex. The
    // pre-routing handler and the logger belong to the recording.
    httplib::Server& http() { return server_; }

    // "http://127.0.0.1:PORT"
    std::string base() const;
    int port() const { return port_; }

    std::vector<RecordedRequest> requests() const;
    std::size_t count(const std::string& path) const;
    void clear_requests();

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    mutable std::condition_variable settled_;
    int pending_ = 0;
    std::vector<RecordedRequest> requests_;

    // The lock, taken once no request is between arrival and record (at most 5 s).
    std::unique_lock<std::mutex> settled_lock() const;
};
