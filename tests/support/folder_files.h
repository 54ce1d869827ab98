#pragma once
#include <filesystem>
#include <map>
#include <string>

// Every file under the folder with its bytes, by its path inside it.
std::map<std::filesystem::path, std::string> folder_files(const std::filesystem::path& folder);
