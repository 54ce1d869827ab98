#pragma once
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "game/assets.h"
#include "game/download_pool.h"
#include "game/game_folders.h"
#include "game/launch_targets.h"

// Looks ahead of a run's installing stages: queues on the run's pool every
// document and file the stages will ask for, as soon as the documents before
// it name it, so that they arrive while earlier stages are still being
// reported. The loader profile is asked for at once (its address depends only
// on the versions); the asset index, the client JAR and the libraries as soon
// as the version description is read; the asset objects once the index is in
// place; the loader's libraries once both the profile and the version
// description are read (after the game's, so a library both name is fetched
// from the game's address, as the stages' order has it), and the Fabric API
// only once they name a main class. The stages themselves still ask for
// everything in their order and report as they always did. Where the
// documents show that a stage will fail (no client JAR address, a library at
// an address that is refused, an asset index without an address), nothing of
// the stages after it is asked for; a failure that only a transfer shows is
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
    void version_arrived(const nlohmann::json& version);
    // Lists the objects of the stored index once it is current; a stale or
    // missing one is fetched first when `fetch_when_stale`.
    void look_at_index(const AssetIndexFile& file, bool fetch_when_stale);
    void fabric_arrived();

    DownloadPool& pool_;
    const LaunchTargets& targets_;
    const GameFolders folders_;
    // The pool's own copies, which live as long as it does.
    const nlohmann::json* version_ = nullptr;
    const nlohmann::json* profile_ = nullptr;
    std::optional<AssetObjects> asset_objects_;
    bool stage_fails_ = false;  // the stages after it are not looked ahead to
};
