#pragma once
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/event_queue.h"
#include "game/download.h"
class DownloadPool;

// The Fabric API's file in the mods folder: "fabric-api-0.153.0+26.1.2.jar".
std::string fabric_api_file();

// Folders whose mod JARs the launcher brings along, in the order they are
// copied: "mods" and "resources/mods" beside the executable (when its path is
// known), then "resources/mods" below the working directory.
std::vector<std::filesystem::path> mod_source_folders(const std::optional<std::filesystem::path>& executable);

// The source folders that exist and that only the player (or the system) can
// have filled (only_user_can_fill, folder_trust.h): a launcher started from a
// shared folder must not bring along JARs another user put there. Each folder
// passed over is named in one `Log` line.
std::vector<std::filesystem::path> trusted_mod_sources(const std::vector<std::filesystem::path>& folders,
                                                       const std::optional<std::filesystem::path>& executable,
                                                       const EventSender& sender);

// Creates the mods folder, downloads the Fabric API (fabric_api_download,
// installation_recipe.h) into it (kept when already
// there) and copies every "*.jar" of the source folders into it, sending
// "Mod installiert: {}" per JAR copied. A JAR of the same name in the mods
// folder is replaced only once the copy is whole (place_file, installed_file.h),
// so one whose copy fails stays as it was. Other files of the mods folder are
// left alone. A source folder that is the
// mods folder itself is passed over. A mods folder or Fabric API file that
// could not be created is told to creation_failed before the error returns.
std::expected<void, std::string> install_mods(DownloadPool& pool, const std::filesystem::path& game_dir,
                                              const Download& fabric_api,
                                              const std::vector<std::filesystem::path>& source_folders,
                                              const EventSender& sender, const CreationFailed& creation_failed = nullptr);
