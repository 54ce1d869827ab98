#pragma once
#include <chrono>
#include <stop_token>
#include <string_view>

// Every worker run carries a stop request, made when the window closes. Its
// long waits end early on it, and the run fails with RUN_STOPPED. No worker
// ever posts that text: a run that was asked to stop sends no further events.
inline constexpr std::string_view RUN_STOPPED = "Abgebrochen: das Fenster wurde geschlossen.";

// Sleeps for the duration, or less when a stop is requested; false when it was.
bool sleep_unless_stopped(std::chrono::milliseconds duration, const std::stop_token& stop);
