#pragma once
#include <chrono>
#include <thread>

#include "hang_guard.h"

// Asks again every few milliseconds until the condition holds or the hang
// guard runs out; the condition's last answer.
template <class Condition>
bool eventually(Condition condition) {
    const auto give_up = std::chrono::steady_clock::now() + HANG_GUARD;
    while (std::chrono::steady_clock::now() < give_up) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}
