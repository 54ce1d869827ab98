#pragma once
#include <chrono>
#include <functional>

// The clock and sleep of the polling loops (device-code polling, waiting for
// the browser). Runs use the steady clock; tests pass a clock that advances
// only when slept on.
struct PollClock {
    std::function<std::chrono::steady_clock::time_point()> now;
    std::function<void(std::chrono::milliseconds)> sleep;
};

PollClock steady_poll_clock();
