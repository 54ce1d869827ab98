#pragma once
#include <atomic>
#include <chrono>
#include <future>
#include <memory>

#include "hang_guard.h"

// An answer that a fake service holds back while the test looks: the handler
// calls wait(), which notes that the request came and returns on release()
// (at most `bound` later, the hang guard unless the test says, so a failed
// test cannot leave the server waiting for ever).
// Shared with the handler, which may still run after the test has looked.
class HeldAnswer {
public:
    static std::shared_ptr<HeldAnswer> make(std::chrono::seconds bound = HANG_GUARD) {
        return std::make_shared<HeldAnswer>(bound);
    }
    explicit HeldAnswer(std::chrono::seconds bound) : bound_(bound) {}
    ~HeldAnswer() { release(); }

    void wait() {
        asked_ = true;
        released_.wait_for(bound_);
    }
    bool asked() const { return asked_; }
    void release() {
        if (!released_once_.exchange(true)) release_.set_value();
    }

private:
    std::chrono::seconds bound_;
    std::promise<void> release_;
    std::shared_future<void> released_ = release_.get_future().share();
    std::atomic<bool> asked_{false};
    std::atomic<bool> released_once_{false};
};
