#include "platform/folder_trust.h"

#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

// The executable's place does not matter here: the owner and the mode bits tell.
bool only_user_can_fill(const std::filesystem::path& folder, const std::optional<std::filesystem::path>&) {
    std::error_code error;
    std::filesystem::path at = std::filesystem::canonical(folder, error);
    if (error) return false;
    const uid_t user = geteuid();
    while (true) {
        struct stat status {};
        if (stat(at.c_str(), &status) != 0) return false;
        if (status.st_uid != user && status.st_uid != 0) return false;
        if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0) return false;
        if (at == at.root_path()) return true;
        at = at.parent_path();
    }
}
