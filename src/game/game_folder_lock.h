#pragma once
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/folder_lock.h"

// The game folder locked for a run's installing stages (folder_lock.h), so
// that two launchers never install into one folder at once. Fails with a
// German text when another launcher holds it. When the lock cannot be made
// for another reason there is none, and no error: the stages then report
// what the folder refuses them.
std::expected<std::optional<FolderLock>, std::string> lock_game_folder(const std::filesystem::path& game_dir);
