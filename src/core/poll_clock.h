#pragma once
#include <chrono>
#include <functional>
#include <stop_token>

// The clock, sleep and stop request of the polling loops (device-code polling,
// waiting for the browser, watching a started game for an early exit). Runs
// use the steady clock, whose sleep a stop request cuts short; the loops end
// once `stop` is requested. Tests pass a clock that advances only when slept on.
struct PollClock {
    std::function<std::chrono::steady_clock::time_point()> now;
    std::function<void(std::chrono::milliseconds)> sleep;
    std::stop_token stop;
};

PollClock steady_poll_clock(std::stop_token stop = {});
