#pragma once
#include <chrono>

// A day as this computer's clock and time zone name it.
struct LocalDate {
    int year = 0;
    unsigned month = 0;  // 1..12
    unsigned day = 0;    // 1..31
};

// The local date at the moment (localtime_r on Linux, localtime_s on Windows,
// both safe from any thread).
LocalDate local_date(std::chrono::system_clock::time_point moment);
