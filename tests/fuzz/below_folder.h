#pragma once
#include <algorithm>
#include <filesystem>
#include <string>

// True when `path` names something strictly inside `folder` on Linux and on
// Windows alike: "\\" counts as a separator and no component is ".." or
// carries a drive name.
inline bool below_folder(const std::filesystem::path& path, const std::filesystem::path& folder) {
    std::string text = path.generic_string();
    std::string base = folder.generic_string() + "/";
    if (!text.starts_with(base)) return false;
    std::string rest = text.substr(base.size());
    std::replace(rest.begin(), rest.end(), '\\', '/');
    if (rest.empty() || rest.front() == '/') return false;
    if (rest.size() >= 2 && rest[1] == ':') return false;
    std::size_t start = 0;
    while (start <= rest.size()) {
        std::size_t end = std::min(rest.find('/', start), rest.size());
        if (rest.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}
