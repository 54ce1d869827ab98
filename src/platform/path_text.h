#pragma once
#include <filesystem>
#include <string>

// A path as UTF-8 text for arguments and messages; characters that cannot be
// represented become U+FFFD.
std::string path_text(const std::filesystem::path& path);
