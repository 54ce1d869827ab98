#include "platform/folder_trust.h"

#include <algorithm>
#include <system_error>

bool only_user_can_fill(const std::filesystem::path& folder, const std::optional<std::filesystem::path>& executable) {
    if (!executable || !executable->has_parent_path()) return false;
    std::error_code error;
    const auto inside = std::filesystem::weakly_canonical(folder, error);
    if (error) return false;
    const auto home = std::filesystem::weakly_canonical(executable->parent_path(), error);
    if (error) return false;
    // Component by component, so that "C:\Launcher2" is not inside "C:\Launcher".
    return std::mismatch(home.begin(), home.end(), inside.begin(), inside.end()).first == home.end();
}
