#include "platform/file_replace.h"

#include <cerrno>
#include <cstdio>

// rename(2) replaces the target in one step; nothing on Linux holds a file
// against it, so no refusal counts as held.
std::expected<void, ReplaceRefusal> try_replace_file(const std::filesystem::path& from,
                                                     const std::filesystem::path& to) {
    if (std::rename(from.c_str(), to.c_str()) == 0) return {};
    return std::unexpected(ReplaceRefusal{std::error_code(errno, std::generic_category()), false});
}
