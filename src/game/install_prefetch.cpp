#include "game/install_prefetch.h"

#include <memory>

#include "game/fabric.h"
#include "game/installation_recipe.h"
#include "game/version_metadata.h"

InstallPrefetch::InstallPrefetch(DownloadPool& pool, const LaunchTargets& targets)
    : pool_(pool), targets_(targets), folders_(game_folders(targets.game_dir)) {
    pool_.prefetch_json(fabric_profile_url(targets_.fabric_meta_url), [this](const JsonResult& profile) {
        if (!profile) return;
        profile_ = &*profile;
        fabric_arrived();
    });
    pool_.prefetch_json(targets_.manifest_url, [this](const JsonResult& manifest) {
        if (!manifest) return;
        auto version_url = find_version_url(*manifest);
        if (!version_url) return;
        pool_.prefetch_json(*version_url, [this](const JsonResult& version) {
            if (!version) return;
            version_ = &*version;
            version_arrived(*version);
        });
    });
}

void InstallPrefetch::version_arrived(const nlohmann::json& version) {
    const auto client_jar = client_jar_download(version, folders_);
    stage_fails_ = !client_jar || !pool_.prefetch({*client_jar}) ||
                   !pool_.prefetch(library_downloads(game_library_files(version, folders_.libraries)));
    const auto index = asset_index_file(version, targets_.game_dir);
    stage_fails_ = stage_fails_ || !index;
    if (stage_fails_) return;
    look_at_index(*index, true);
    fabric_arrived();
}

// The index is read and its objects listed beside the transfers.
void InstallPrefetch::look_at_index(const AssetIndexFile& file, bool fetch_when_stale) {
    struct Looked {
        bool current = false;
        std::optional<AssetObjects> objects;
    };
    auto looked = std::make_shared<Looked>();
    pool_.off_loop(
        [looked, file, asset_base_url = targets_.asset_base_url, folders = folders_](const PollClock&) {
            auto text = current_stored_index(file);
            looked->current = text.has_value();
            if (!text) return;
            if (auto index = read_asset_index(file, *text)) {
                looked->objects = asset_objects(*index, asset_base_url, folders);
            }
        },
        [this, looked, file, fetch_when_stale] {
            if (looked->objects) {
                asset_objects_ = std::move(looked->objects);
                pool_.prefetch(asset_objects_->downloads);
                return;
            }
            if (looked->current || !fetch_when_stale) return;
            pool_.prefetch({file.download()}, WhenPresent::Replace, [this, file](bool in_place) {
                if (in_place) look_at_index(file, false);
            });
        });
}

void InstallPrefetch::fabric_arrived() {
    if (version_ == nullptr || profile_ == nullptr || stage_fails_) return;
    pool_.prefetch(library_downloads(fabric_library_files(*profile_, folders_.libraries)));
    if (fabric_api_follows(*profile_, *version_)) pool_.prefetch({fabric_api_download(targets_.fabric_api_url, folders_)});
}
