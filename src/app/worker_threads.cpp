#include "app/worker_threads.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

constexpr const char* WINDOW_THREAD_RULE = "WorkerThreads is used on the window thread only";

}  // namespace

WorkerThreads::~WorkerThreads() {
    // Every thread hears the request before the first join waits.
    request_stop();
    const auto deadline = std::chrono::steady_clock::now() + CLOSE_DEADLINE;
    const auto all_returned = [this] {
        return std::ranges::all_of(threads_, [](const Running& running) { return running.returned->load(); });
    };
    while (!all_returned()) {
        // A join could wait for ever here; the process ends as if the window
        // had simply closed, without running anything more.
        if (std::chrono::steady_clock::now() >= deadline) {
#ifdef KORVANE_TEST_HOOKS
            // Tells a test this end apart from one where every worker heeded the stop.
            std::fputs(CLOSE_DEADLINE_REACHED, stderr);
#endif
            std::_Exit(0);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    threads_.clear();
}

void WorkerThreads::start(std::function<void(std::stop_token)> body) {
    KORVANE_CHECK(window_thread_.is_current(), WINDOW_THREAD_RULE);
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
    KORVANE_CHECK(window_thread_.is_current(), WINDOW_THREAD_RULE);
    for (auto& running : threads_) running.thread.request_stop();
}
