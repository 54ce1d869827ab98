#pragma once
#include <expected>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/download.h"
#include "game/game_folders.h"
#include "game/launch_targets.h"
#include "game/libraries.h"
#include "net/http_client.h"

// Which files make up the installation, where each belongs, and the size and
// SHA-1 its document states for it. Each kind of entry has one builder here
// or beside the document it comes from (library_files, asset_downloads), which
// the install's stages and the installation check both use.

// The client JAR the version description names under "downloads"."client";
// "Client-JAR-URL fehlt" when it names no address.
std::expected<Download, std::string> client_jar_download(const nlohmann::json& version, const GameFolders& folders);

// The Fabric API in the mods folder; no document states its SHA-1 or size.
Download fabric_api_download(const std::string& fabric_api_url, const GameFolders& folders);

// Every file of the installation that the documents name: the client JAR, the
// game's libraries and natives JARs of this system, the asset objects, the
// Fabric libraries and the Fabric API, in that order, each destination once.
using InstallationPlan = std::vector<LibraryFile>;

// The plan, read from the documents as a game run reads them: manifest and
// version description, asset index (fetched again only when the stored one is
// missing or differs), Fabric loader profile.
std::expected<InstallationPlan, std::string> installation_plan(HttpClient& client, const LaunchTargets& targets);
