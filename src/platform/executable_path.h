#pragma once
#include <filesystem>
#include <optional>

// The full path of the running executable; absent when the OS cannot tell.
std::optional<std::filesystem::path> executable_path();
