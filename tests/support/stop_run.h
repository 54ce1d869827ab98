#pragma once
#include <chrono>
#include <functional>
#include <stop_token>

// What happened when a run was asked to stop.
struct StopOutcome {
    bool reached = false;             // the run got to the point the test waited for
    std::chrono::milliseconds took{}; // from the stop request to the end of the run
};

// Runs body on a thread with a stop request, as the window runs a worker.
// Once reached() holds (asked every few milliseconds, until the hang guard runs out), or
// the run has ended, requests the stop and joins the thread.
StopOutcome stop_when(const std::function<void(std::stop_token)>& body, const std::function<bool()>& reached);
