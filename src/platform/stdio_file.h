#pragma once
#include <cstdio>
#include <filesystem>

// Creates the file, or truncates an existing one, and opens it for binary
// writing through C stdio, which tells why an open or a write failed through
// errno. nullptr, with errno set, when it cannot be opened.
std::FILE* create_stdio_file(const std::filesystem::path& path);
