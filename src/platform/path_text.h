#pragma once
#include <filesystem>
#include <string>

// A path as UTF-8 text for arguments and messages; characters that cannot be
// represented become U+FFFD.
std::string path_text(const std::filesystem::path& path);

// A path as the file name that C libraries such as libzip take: the native
// bytes on Linux, UTF-8 on Windows (where those libraries open it as UTF-16).
std::string c_library_path(const std::filesystem::path& path);
