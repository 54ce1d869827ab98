#include "game/installation_recipe.h"

#include <set>

#include "game/mods.h"
#include "net/json_lookup.h"

std::expected<Download, std::string> client_jar_download(const nlohmann::json& version, const GameFolders& folders) {
    auto url = json_string(version, {"downloads", "client", "url"});
    if (!url) return std::unexpected("Client-JAR-URL fehlt");
    return Download{*url, folders.client_jar, stated_sha1(json_string(version, {"downloads", "client", "sha1"})),
                    stated_size(json_at(version, {"downloads", "client", "size"}))};
}

std::vector<LibraryFile> game_library_files(const nlohmann::json& version,
                                           const std::filesystem::path& libraries_dir) {
    return library_files(json_at(version, {"libraries"}), libraries_dir);
}

std::vector<LibraryFile> fabric_library_files(const nlohmann::json& profile,
                                             const std::filesystem::path& libraries_dir) {
    return library_files(json_at(profile, {"libraries"}), libraries_dir);
}

Download fabric_api_download(const std::string& fabric_api_url, const GameFolders& folders) {
    return Download{fabric_api_url, folders.mods / fabric_api_file()};
}

std::expected<InstallationPlan, std::string> installation_files(const nlohmann::json& version,
                                                                const AssetIndex& asset_index,
                                                                const nlohmann::json& profile,
                                                                const LaunchTargets& targets) {
    const GameFolders folders = game_folders(targets.game_dir);
    auto client_jar = client_jar_download(version, folders);
    if (!client_jar) return std::unexpected(client_jar.error());

    InstallationPlan plan;
    std::set<std::filesystem::path> destinations;
    auto add = [&](LibraryFile file) {
        if (destinations.insert(file.download.destination.lexically_normal()).second) plan.push_back(std::move(file));
    };
    add({std::move(*client_jar)});
    for (auto& library : game_library_files(version, folders.libraries)) add(std::move(library));
    for (auto& object : asset_objects(asset_index, targets.asset_base_url, folders).downloads) {
        if (object) add({std::move(*object)});
    }
    for (auto& library : fabric_library_files(profile, folders.libraries)) add(std::move(library));
    add({fabric_api_download(targets.fabric_api_url, folders)});
    return plan;
}
