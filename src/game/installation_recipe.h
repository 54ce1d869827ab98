#pragma once
#include <expected>
#include <filesystem>
#include <span>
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

// The steps, in order (installation_recipe.cpp):
// - the client JAR the version description names under "downloads"."client"
//   ("Client-JAR-URL fehlt" when it names no address);
// - the game's libraries and natives JARs of this system;
// - the asset index (asset_index_file, assets.h) and the objects it lists
//   (asset_objects);
// - the loader's libraries (fabric_library_files, fabric.h);
// - the Fabric API (fabric_api_download), reached once the Fabric stage has
//   chosen a main class (fabric_api_follows, fabric.h).

// The Fabric API in the mods folder; no document states its SHA-1 or size.
Download fabric_api_download(const std::string& fabric_api_url, const GameFolders& folders);

// The documents an installation's files are read from, as far as they are read.
struct RecipeDocuments {
    const nlohmann::json* version = nullptr;
    const AssetIndex* asset_index = nullptr;
    const nlohmann::json* profile = nullptr;
};

using RecipeFiles = std::expected<std::vector<LibraryFile>, std::string>;

// One kind of file: the documents it is read from and its files.
struct RecipeStep {
    enum class Kind { ClientJar, GameLibraries, AssetIndex, AssetObjects, FabricLibraries, FabricApi };
    // The loader's libraries wait for the version description too, so the
    // game's libraries come first.
    enum class Needs { Version, AssetIndex, VersionAndProfile };
    Kind kind;
    Needs needs;
    // Listed by the installation check; the asset index is one of its documents instead.
    bool listed;
    // Whether a run gets to the step, from its documents; nullptr: always.
    bool (*reached)(const RecipeDocuments& documents);
    // The files, or the error the stage ends with before fetching anything.
    RecipeFiles (*files)(const RecipeDocuments& documents, const LaunchTargets& targets);

    bool ready(const RecipeDocuments& documents) const;
};

// Every kind of file of an installation, in the order the stages fetch them.
std::span<const RecipeStep> installation_recipe();

// Every file the check lists, from the recipe: the client JAR, the game's
// libraries and natives JARs of this system, the asset objects, the Fabric
// libraries and the Fabric API, in that order, each destination once. The
// Fabric API is listed whatever the main class: it belongs to the
// installation even where a run would end before it.
using InstallationPlan = std::vector<LibraryFile>;
std::expected<InstallationPlan, std::string> installation_files(const nlohmann::json& version,
                                                                const AssetIndex& asset_index,
                                                                const nlohmann::json& profile,
                                                                const LaunchTargets& targets);
