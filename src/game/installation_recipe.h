#pragma once
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/assets.h"
#include "game/download.h"
#include "game/game_folders.h"
#include "game/launch_targets.h"
#include "game/libraries.h"

// Which files make up an installation, stage by stage, each from the documents
// read before it: where each file belongs and the size and SHA-1 its document
// states for it. The installing stages (install_game.h) take their downloads
// from here in order, the look-ahead (install_prefetch.h) as soon as each
// document is in, and the installation check (installation_plan.h) reads the
// whole as one flat list, so a new kind of file is added here once.

// Client JAR stage: the file the version description names under
// "downloads"."client"; "Client-JAR-URL fehlt" when it names no address.
std::expected<Download, std::string> client_jar_download(const nlohmann::json& version, const GameFolders& folders);

// Libraries stage: the game's libraries and natives JARs of this system.
std::vector<LibraryFile> game_library_files(const nlohmann::json& version,
                                           const std::filesystem::path& libraries_dir);

// Assets stage: the asset index (asset_index_file) and the objects it lists
// (asset_objects), beside the index's reading in assets.h.

// Fabric stage: the loader's libraries, into the same folders as the game's
// and after them, so a library both name comes from the game's address.
std::vector<LibraryFile> fabric_library_files(const nlohmann::json& profile,
                                             const std::filesystem::path& libraries_dir);

// Mods stage, reached once the Fabric stage has chosen a main class
// (fabric_api_follows, fabric.h): the Fabric API in the mods folder; no
// document states its SHA-1 or size.
Download fabric_api_download(const std::string& fabric_api_url, const GameFolders& folders);

// Every file of the installation that the documents name: the client JAR, the
// game's libraries and natives JARs of this system, the asset objects, the
// Fabric libraries and the Fabric API, in that order, each destination once.
// The Fabric API is listed whatever the main class: it belongs to the
// installation even where a run would end before it.
using InstallationPlan = std::vector<LibraryFile>;
std::expected<InstallationPlan, std::string> installation_files(const nlohmann::json& version,
                                                                const AssetIndex& asset_index,
                                                                const nlohmann::json& profile,
                                                                const LaunchTargets& targets);
