#pragma once
#include <expected>
#include <string>

#include "game/installation_recipe.h"
#include "game/launch_targets.h"
#include "net/http_client.h"

// The installation's files (installation_files, installation_recipe.h), read
// from the documents as a game run reads them: manifest and version
// description, asset index (fetched again only when the stored one is missing
// or differs), Fabric loader profile. A version description without a client
// JAR address ends it before the asset index is asked for, as it ends a run.
std::expected<InstallationPlan, std::string> installation_plan(HttpClient& client, const LaunchTargets& targets);
