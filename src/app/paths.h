#pragma once
#include <filesystem>

// Folder of settings.json; "." when the OS cannot name the user's folders.
std::filesystem::path settings_dir();
// The game folder; ".minecraft" in the working directory as the fallback.
std::filesystem::path game_dir();
