#pragma once
#include <expected>
#include <filesystem>
#include <string>

// Every byte of the file; the failure is the file system's text.
std::expected<std::string, std::string> read_whole_file(const std::filesystem::path& path);
