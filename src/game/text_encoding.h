#pragma once
#include <filesystem>
#include <string>
#include <string_view>

bool is_valid_utf8(std::string_view bytes);

// The bytes as UTF-8, each invalid sequence replaced by U+FFFD.
std::string lossy_utf8(std::string_view bytes);

// A path as UTF-8 text for arguments and messages; characters that cannot be
// represented become U+FFFD.
std::string path_text(const std::filesystem::path& path);
