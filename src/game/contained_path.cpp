#include "game/contained_path.h"

std::optional<std::filesystem::path> contained_path(std::string_view relative) {
    if (relative.empty() || relative.find('\0') != std::string_view::npos) return std::nullopt;
    if (relative.front() == '/' || relative.front() == '\\') return std::nullopt;
    // Any character before a ":" makes a root name for the Windows build's
    // path type, not only a drive letter.
    if (relative.size() >= 2 && relative[1] == ':') return std::nullopt;
    std::size_t start = 0;
    while (start <= relative.size()) {
        std::size_t end = relative.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = relative.size();
        if (relative.substr(start, end - start) == "..") return std::nullopt;
        start = end + 1;
    }
    return std::filesystem::path(relative);
}
