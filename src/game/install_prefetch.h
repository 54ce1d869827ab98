#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/assets.h"
#include "game/download_pool.h"
#include "game/installation_recipe.h"
#include "game/launch_targets.h"

// Looks ahead of a run's installing stages: queues on the run's pool the
// files of each step of the installation's recipe (installation_recipe.h) as
// soon as the documents the step reads are in, so that they arrive while
// earlier stages are still being reported. The loader profile is asked for at
// once (its address depends only on the versions), the version description
// through the manifest; the asset index is read (and fetched when missing or
// stale) beside the transfers, and the steps that read it follow once it is
// in place. The stages themselves still ask for everything in their order and
// report as they always did. Where the documents show that a stage will fail
// (no client JAR address, a library at an address that is refused, an asset
// index without an address, no main class before the Fabric API), nothing of
// the steps after it is asked for; a failure that only a transfer shows is
// left to the stage that reports it.
class InstallPrefetch {
public:
    // Queues the first documents; the rest follows inside the pool's waits.
    InstallPrefetch(DownloadPool& pool, const LaunchTargets& targets);
    InstallPrefetch(const InstallPrefetch&) = delete;
    InstallPrefetch& operator=(const InstallPrefetch&) = delete;

    // The asset index's objects as read once it was in place and current, so
    // the asset stage need not read it again; nullptr before that.
    const AssetObjects* asset_objects_read() const { return asset_objects_ ? &*asset_objects_ : nullptr; }

private:
    // Looks ahead to each step not yet looked at whose documents are in, in
    // the recipe's order, up to the first one that will fail.
    void walk();
    // Queues a step's files; false when its stage will fail before fetching them.
    bool fetch_ahead(std::size_t step, const RecipeFiles& files);
    // Reads the stored index beside the transfers once it is current, with
    // the files of the steps that read it; a stale or missing one is fetched
    // first when `fetch_when_stale`.
    void look_at_index(const AssetIndexFile& file, bool fetch_when_stale);

    DownloadPool& pool_;
    const LaunchTargets& targets_;
    // The version description and profile are the pool's own copies, which
    // live as long as it does; the asset index is read only beside the
    // transfers and is not kept.
    RecipeDocuments documents_;
    std::vector<bool> looked_at_;  // by step of the recipe
    std::size_t fails_at_;         // the first step whose stage will fail; the steps' count when none
    std::optional<AssetObjects> asset_objects_;
};
