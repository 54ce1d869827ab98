#pragma once
#include <chrono>
#include <thread>

// Asks again every few milliseconds, for at most 10 s; the condition's last answer.
template <class Condition>
bool eventually(Condition condition) {
    for (int tries = 0; tries < 2000; ++tries) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}
