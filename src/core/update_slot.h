#pragma once
#include <mutex>
#include <optional>
#include <string>

#include "core/rule_check.h"

// The one piece of state shared between a worker and the window: the version
// the update feed offers when it differs from this launcher's own (newer or
// not; the feed decides). Written at most once per program run (checked in
// debug and test builds), copied out by the header every frame; the lock is
// held only for the copy.
class UpdateSlot {
public:
    void store(std::string version) {
        std::lock_guard lock(mutex_);
        KORVANE_CHECK(!version_, "the update slot is written at most once");
        version_ = std::move(version);
    }
    std::optional<std::string> load() const {
        std::lock_guard lock(mutex_);
        return version_;
    }

private:
    mutable std::mutex mutex_;
    std::optional<std::string> version_;
};
