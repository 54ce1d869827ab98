#include "app/worker_threads.h"

#include <algorithm>

WorkerThreads::~WorkerThreads() {
    // Every thread hears the request before the first join waits.
    request_stop();
    threads_.clear();
}

void WorkerThreads::start(std::function<void(std::stop_token)> body) {
    std::erase_if(threads_, [](const Running& running) { return running.returned->load(); });
    threads_.reserve(threads_.size() + 1);  // once the thread runs, keeping it cannot fail
    auto returned = std::make_shared<std::atomic<bool>>(false);
    std::jthread thread([returned, body = std::move(body)](std::stop_token stop) {
        body(std::move(stop));
        returned->store(true);
    });
    threads_.push_back(Running{std::move(returned), std::move(thread)});
}

void WorkerThreads::request_stop() {
    for (auto& running : threads_) running.thread.request_stop();
}
