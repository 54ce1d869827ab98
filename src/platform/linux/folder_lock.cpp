#include "platform/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

// flock belongs to the open file description, so a second open of the
// folder in the same process is refused as another process's would be.
std::expected<FolderLock, FolderLockRefusal> lock_folder(const std::filesystem::path& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return std::unexpected(FolderLockRefusal::Failed);
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        close(fd);
        return std::unexpected(held ? FolderLockRefusal::HeldElsewhere : FolderLockRefusal::Failed);
    }
    return FolderLock(fd);
}

void FolderLock::release(std::intptr_t native) { close(static_cast<int>(native)); }
