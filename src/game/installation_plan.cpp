#include "game/installation_plan.h"

#include "game/download_pool.h"
#include "game/fabric.h"
#include "game/version_metadata.h"

std::expected<InstallationPlan, std::string> installation_plan(HttpClient& client, const LaunchTargets& targets) {
    DownloadPool pool(client);
    const std::string profile_url = fabric_profile_url(targets.fabric_meta_url);
    pool.prefetch_json(profile_url);
    auto version = fetch_version(pool, targets.manifest_url);
    if (!version) return std::unexpected(version.error());
    // The steps read from the version description alone end it before the
    // asset index is asked for, as their stages end a run.
    const RecipeDocuments read{.version = &*version};
    for (const RecipeStep& step : installation_recipe()) {
        if (step.needs != RecipeStep::Needs::Version) continue;
        if (auto files = step.files(read, targets); !files) return std::unexpected(files.error());
    }
    auto asset_index = load_asset_index(pool, *version, targets.game_dir);
    if (!asset_index) return std::unexpected(asset_index.error());
    auto profile = pool.json(profile_url);
    if (!profile) return std::unexpected(profile.error());
    return installation_files(*version, *asset_index, *profile, targets);
}
