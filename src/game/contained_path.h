#pragma once
#include <filesystem>
#include <optional>
#include <string_view>

// A relative path taken from a downloaded document (library path, Maven
// coordinates, asset hash, asset index name), to be joined below a folder.
// Absent when it could leave that folder: empty, rooted, with a drive name, or
// with a ".." component; "/" and "\\" both count as separators on every OS.
std::optional<std::filesystem::path> contained_path(std::string_view relative);
