#pragma once
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>
#include <thread>
#include <vector>

#include "core/rule_check.h"

// The window's worker threads. Each body gets the stop request that the
// window makes when it closes; the owner's end makes it for every thread
// still running and then joins them all, so no worker outlives the window.
// A body may sit in a wait that no stop request reaches (a keyring prompt
// in the credential store): when the threads have not all returned by
// CLOSE_DEADLINE, the owner's end ends the process with status 0 instead,
// as closing the window always did. Threads are started and stopped and the
// owner is ended on the window thread only, the one that made it (checked in
// debug and test builds); the owner ends after the window is gone.
// Every stop the window asks for ends within a second; the rest of the 2 s a
// close may take is left for the process to end.
inline constexpr std::chrono::milliseconds CLOSE_DEADLINE{1500};
#ifdef KORVANE_TEST_HOOKS
// Written to standard error by test builds when the deadline ends the process.
inline constexpr const char* CLOSE_DEADLINE_REACHED = "korvaneclient: the close deadline ended the process\n";
#endif

class WorkerThreads {
public:
    WorkerThreads() = default;
    ~WorkerThreads();
    WorkerThreads(WorkerThreads&&) = default;
    WorkerThreads& operator=(WorkerThreads&&) = delete;

    // Runs body on a new thread. Threads whose bodies have returned are
    // joined first, which costs no wait. Throws std::system_error when the
    // system refuses the thread.
    void start(std::function<void(std::stop_token)> body);

    // Asks every running body to stop, without waiting for any.
    void request_stop();

private:
    struct Running {
        std::shared_ptr<std::atomic<bool>> returned;
        std::jthread thread;
    };
    std::vector<Running> threads_;
    OwnerThread window_thread_;
};
