#include "platform/folder_lock.h"

#include <windows.h>

// A file and not the folder: a folder opened without sharing could not be
// listed meanwhile. Every other open of the file, in this process or
// another, fails with a sharing violation while it is held.
std::expected<FolderLock, FolderLockRefusal> lock_folder(const std::filesystem::path& folder) {
    const HANDLE file = CreateFileW((folder / FOLDER_LOCK_FILE).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return std::unexpected(GetLastError() == ERROR_SHARING_VIOLATION ? FolderLockRefusal::HeldElsewhere
                                                                          : FolderLockRefusal::Failed);
    }
    return FolderLock(reinterpret_cast<std::intptr_t>(file));
}

void FolderLock::release(std::intptr_t native) { CloseHandle(reinterpret_cast<HANDLE>(native)); }
