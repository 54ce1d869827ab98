#pragma once
#include <chrono>
#include <optional>
#include <stop_token>
#include <vector>

#include "core/poll_clock.h"

// A clock that stands still until it is slept on, and records every sleep.
// With stop_after_sleeps set, that sleep also makes the run's stop request.
struct FakePollClock {
    std::chrono::steady_clock::time_point now{};
    std::vector<std::chrono::milliseconds> sleeps;
    std::optional<std::size_t> stop_after_sleeps;
    std::stop_source stop;
    PollClock clock();
};
