#include "game/installation_plan.h"

#include <set>

#include "game/assets.h"
#include "game/download_pool.h"
#include "game/fabric.h"
#include "game/install_game.h"
#include "game/mods.h"
#include "net/json_lookup.h"

std::expected<Download, std::string> client_jar_download(const nlohmann::json& version, const GameFolders& folders) {
    auto url = json_string(version, {"downloads", "client", "url"});
    if (!url) return std::unexpected("Client-JAR-URL fehlt");
    return Download{*url, folders.client_jar, stated_sha1(json_string(version, {"downloads", "client", "sha1"})),
                    stated_size(json_at(version, {"downloads", "client", "size"}))};
}

Download fabric_api_download(const std::string& fabric_api_url, const GameFolders& folders) {
    return Download{fabric_api_url, folders.mods / fabric_api_file()};
}

std::expected<InstallationPlan, std::string> installation_plan(HttpClient& client, const LaunchTargets& targets) {
    const GameFolders folders = game_folders(targets.game_dir);
    DownloadPool pool(client);
    const std::string profile_url = fabric_profile_url(targets.fabric_meta_url);
    pool.prefetch_json(profile_url);
    auto version = fetch_version(pool, targets.manifest_url);
    if (!version) return std::unexpected(version.error());
    auto client_jar = client_jar_download(*version, folders);
    if (!client_jar) return std::unexpected(client_jar.error());
    auto asset_index = load_asset_index(pool, *version, targets.game_dir);
    if (!asset_index) return std::unexpected(asset_index.error());
    auto profile = pool.json(profile_url);
    if (!profile) return std::unexpected(profile.error());

    InstallationPlan plan;
    std::set<std::filesystem::path> destinations;
    auto add = [&](LibraryFile file) {
        if (destinations.insert(file.download.destination.lexically_normal()).second) plan.push_back(std::move(file));
    };
    add({std::move(*client_jar)});
    for (auto& library : library_files(json_at(*version, {"libraries"}), folders.libraries)) add(std::move(library));
    for (auto& object : asset_downloads(asset_index->index, targets.asset_base_url, folders.asset_objects)) {
        if (object) add({std::move(*object)});
    }
    for (auto& library : library_files(json_at(*profile, {"libraries"}), folders.libraries)) add(std::move(library));
    add({fabric_api_download(targets.fabric_api_url, folders)});
    return plan;
}
