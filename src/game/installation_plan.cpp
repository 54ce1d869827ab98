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
    if (auto client_jar = client_jar_download(*version, game_folders(targets.game_dir)); !client_jar)
        return std::unexpected(client_jar.error());
    auto asset_index = load_asset_index(pool, *version, targets.game_dir);
    if (!asset_index) return std::unexpected(asset_index.error());
    auto profile = pool.json(profile_url);
    if (!profile) return std::unexpected(profile.error());
    return installation_files(*version, *asset_index, *profile, targets);
}
