#pragma once
#include <filesystem>
#include <optional>

// The current user's folders as the OS names them, asked afresh on every call.
// Absent when the OS cannot name them; the callers supply the fallbacks. On
// Linux a variable counts only when it holds an absolute path.

// Where the launcher keeps settings.json.
//   Windows: roaming app data \ KorvaneClient \ KorvaneClient \ config (needs the
//            roaming and the local app-data folder).
//   Linux:   $XDG_CONFIG_HOME/KorvaneClient, else $HOME/.config/KorvaneClient.
std::optional<std::filesystem::path> user_settings_folder();

// The game folder.
//   Windows: roaming app data \ .minecraft (needs the profile, roaming and local folders).
//   Linux:   $HOME/.minecraft.
std::optional<std::filesystem::path> user_game_folder();
