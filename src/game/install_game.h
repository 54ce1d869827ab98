#pragma once
#include <expected>
#include <string>

#include <nlohmann/json.hpp>

#include "core/event_queue.h"
#include "game/download.h"
#include "game/fabric.h"
#include "game/launch_targets.h"
#include "game/libraries.h"
#include "net/http_client.h"

// What the installation hands to the launch command.
struct InstalledGame {
    nlohmann::json version;
    ClasspathList classpath;
    std::string asset_index_name;
    FabricSetup fabric;
};

// The installing stages of a run, in order: manifest and version description,
// client JAR, libraries and natives, assets, Fabric loader, Fabric API and the
// bundled mods. Their transfers overlap in one pool (install_prefetch.h), but
// each stage reports, and fails, in its turn, as if they ran one after
// another. Each stage announces itself with Status. Progress comes with
// the manifest's announcement (0.05) and at the end of the client JAR (0.15),
// libraries (0.35) and assets (0.9); the Fabric stages send none. A stage
// that ends because a file or folder could not be created in the game folder
// tells creation_failed why before the error returns.
std::expected<InstalledGame, std::string> install_game(HttpClient& client, const LaunchTargets& targets,
                                                       const EventSender& sender,
                                                       const CreationFailed& creation_failed = nullptr);
