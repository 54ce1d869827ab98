#pragma once
#include <cstdint>
#include <expected>
#include <filesystem>

// An exclusive lock on a folder among every process of the machine, held
// until the lock's end or the process's: on Linux flock on the folder itself;
// on Windows the file FOLDER_LOCK_FILE in it, opened without sharing and
// deleted when the lock ends. A second lock on the same folder, in this
// process or another, is refused while the first is held.
inline constexpr const char* FOLDER_LOCK_FILE = "korvaneclient-install.lock";

enum class FolderLockRefusal {
    HeldElsewhere,  // another holder has it
    Failed,         // the lock file cannot be opened or locked for another reason
};

class FolderLock {
public:
    ~FolderLock();
    FolderLock(FolderLock&& other) noexcept;
    FolderLock& operator=(FolderLock&& other) noexcept;

private:
    friend std::expected<FolderLock, FolderLockRefusal> lock_folder(const std::filesystem::path& folder);
    explicit FolderLock(std::intptr_t native) : native_(native) {}
    static void release(std::intptr_t native);  // each OS's own
    std::intptr_t native_;  // fd on Linux, HANDLE on Windows; -1 once moved from
};

std::expected<FolderLock, FolderLockRefusal> lock_folder(const std::filesystem::path& folder);
