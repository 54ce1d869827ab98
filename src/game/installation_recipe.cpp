#include "game/installation_recipe.h"

#include <set>

#include "game/fabric.h"
#include "game/mods.h"
#include "net/json_lookup.h"

Download fabric_api_download(const std::string& fabric_api_url, const GameFolders& folders) {
    return Download{fabric_api_url, folders.mods / fabric_api_file()};
}

namespace {

RecipeFiles client_jar_files(const RecipeDocuments& documents, const LaunchTargets& targets) {
    const nlohmann::json& version = *documents.version;
    auto url = json_string(version, {"downloads", "client", "url"});
    if (!url) return std::unexpected("Client-JAR-URL fehlt");
    return std::vector<LibraryFile>{{Download{*url, game_folders(targets.game_dir).client_jar,
                                              stated_sha1(json_string(version, {"downloads", "client", "sha1"})),
                                              stated_size(json_at(version, {"downloads", "client", "size"}))}}};
}

RecipeFiles game_library_step(const RecipeDocuments& documents, const LaunchTargets& targets) {
    return library_files(json_at(*documents.version, {"libraries"}), game_folders(targets.game_dir).libraries);
}

RecipeFiles asset_index_step(const RecipeDocuments& documents, const LaunchTargets& targets) {
    auto file = asset_index_file(*documents.version, targets.game_dir);
    if (!file) return std::unexpected(file.error());
    return std::vector<LibraryFile>{{file->download()}};
}

RecipeFiles asset_object_step(const RecipeDocuments& documents, const LaunchTargets& targets) {
    std::vector<LibraryFile> files;
    for (auto& object :
         asset_objects(*documents.asset_index, targets.asset_base_url, game_folders(targets.game_dir)).downloads) {
        if (object) files.push_back({std::move(*object)});
    }
    return files;
}

RecipeFiles fabric_library_step(const RecipeDocuments& documents, const LaunchTargets& targets) {
    return fabric_library_files(*documents.profile, game_folders(targets.game_dir).libraries);
}

RecipeFiles fabric_api_step(const RecipeDocuments&, const LaunchTargets& targets) {
    return std::vector<LibraryFile>{{fabric_api_download(targets.fabric_api_url, game_folders(targets.game_dir))}};
}

bool main_class_named(const RecipeDocuments& documents) {
    return fabric_api_follows(*documents.profile, *documents.version);
}

using Kind = RecipeStep::Kind;
using Needs = RecipeStep::Needs;
constexpr RecipeStep STEPS[] = {
    {Kind::ClientJar, Needs::Version, true, nullptr, client_jar_files},
    {Kind::GameLibraries, Needs::Version, true, nullptr, game_library_step},
    {Kind::AssetIndex, Needs::Version, false, nullptr, asset_index_step},
    {Kind::AssetObjects, Needs::AssetIndex, true, nullptr, asset_object_step},
    {Kind::FabricLibraries, Needs::VersionAndProfile, true, nullptr, fabric_library_step},
    {Kind::FabricApi, Needs::VersionAndProfile, true, main_class_named, fabric_api_step},
};

}  // namespace

bool RecipeStep::ready(const RecipeDocuments& documents) const {
    switch (needs) {
    case Needs::Version:
        return documents.version != nullptr;
    case Needs::AssetIndex:
        return documents.asset_index != nullptr;
    case Needs::VersionAndProfile:
        return documents.version != nullptr && documents.profile != nullptr;
    }
    return false;
}

std::span<const RecipeStep> installation_recipe() { return STEPS; }

std::expected<InstallationPlan, std::string> installation_files(const nlohmann::json& version,
                                                                const AssetIndex& asset_index,
                                                                const nlohmann::json& profile,
                                                                const LaunchTargets& targets) {
    const RecipeDocuments documents{&version, &asset_index, &profile};
    InstallationPlan plan;
    std::set<std::filesystem::path> destinations;
    for (const RecipeStep& step : installation_recipe()) {
        if (!step.listed) continue;
        auto files = step.files(documents, targets);
        if (!files) return std::unexpected(files.error());
        for (auto& file : *files) {
            if (destinations.insert(file.download.destination.lexically_normal()).second) plan.push_back(std::move(file));
        }
    }
    return plan;
}
