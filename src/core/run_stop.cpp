#include "core/run_stop.h"

#include <condition_variable>
#include <mutex>

bool sleep_unless_stopped(std::chrono::milliseconds duration, const std::stop_token& stop) {
    // Nothing ever notifies this variable: only the stop request or the time wakes it.
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    wake.wait_for(lock, stop, duration, [] { return false; });
    return !stop.stop_requested();
}
