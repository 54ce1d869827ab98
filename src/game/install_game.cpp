#include "game/install_game.h"

#include "game/assets.h"
#include "game/download_pool.h"
#include "game/game_folders.h"
#include "game/game_folder_lock.h"
#include "game/install_prefetch.h"
#include "game/installation_recipe.h"
#include "game/mods.h"
#include "game/version_metadata.h"
#include "platform/executable_path.h"

namespace {

// What the stages of one run share, and what they have read and built so far.
struct StageRun {
    DownloadPool& pool;
    const LaunchTargets& targets;
    const GameFolders folders;
    const EventSender& sender;
    const CreationFailed& creation_failed;
    const InstallPrefetch& prefetch;
    InstalledGame game;
    RecipeDocuments documents;
};

// The stage that fetches a step's files, with its events.
std::expected<void, std::string> run_stage(const RecipeStep& step, StageRun& run) {
    using Kind = RecipeStep::Kind;
    switch (step.kind) {
    case Kind::ClientJar: {
        run.sender.send(event::Status{"Client-JAR laden …"});
        auto files = step.files(run.documents, run.targets);
        if (!files) return std::unexpected(files.error());
        if (auto done = run.pool.files(library_downloads(*files), {.creation_failed = run.creation_failed}); !done)
            return done;
        run.sender.send(event::Progress{0.15f});
        return {};
    }
    case Kind::GameLibraries: {
        run.sender.send(event::Status{"Bibliotheken laden …"});
        auto files = step.files(run.documents, run.targets);
        if (!files) return std::unexpected(files.error());
        auto classpath = install_libraries(run.pool, *files, run.folders.natives, run.creation_failed);
        if (!classpath) return std::unexpected(classpath.error());
        run.game.classpath = std::move(*classpath);
        run.game.classpath.push_back(run.folders.client_jar);
        run.sender.send(event::Progress{0.35f});
        return {};
    }
    case Kind::AssetIndex:
        // Fetched and read by the asset stage with the objects it lists.
        return {};
    case Kind::AssetObjects: {
        run.sender.send(event::Status{"Assets laden …"});
        auto asset_index = install_assets(run.pool, run.game.version, run.targets.game_dir, run.targets.asset_base_url,
                                          run.sender, run.creation_failed, run.prefetch.asset_objects_read());
        if (!asset_index) return std::unexpected(asset_index.error());
        run.game.asset_index_name = std::move(*asset_index);
        run.sender.send(event::Progress{0.9f});
        return {};
    }
    case Kind::FabricLibraries: {
        run.sender.send(event::Status{"Fabric einrichten …"});
        auto fabric = install_fabric(run.pool, run.targets.fabric_meta_url, run.folders.libraries, run.folders.natives,
                                     run.game.version, run.game.classpath, run.creation_failed);
        if (!fabric) return std::unexpected(fabric.error());
        run.game.fabric = std::move(*fabric);
        run.documents.profile = &run.game.fabric.profile;
        return {};
    }
    case Kind::FabricApi: {
        auto files = step.files(run.documents, run.targets);
        if (!files) return std::unexpected(files.error());
        const auto executable = executable_path();
        return install_mods(run.pool, run.targets.game_dir, files->front().download,
                            trusted_mod_sources(mod_source_folders(executable), executable, run.sender), run.sender,
                            run.creation_failed);
    }
    }
    return {};
}

}  // namespace

std::expected<InstalledGame, std::string> install_game(HttpClient& client, const LaunchTargets& targets,
                                                       const EventSender& sender,
                                                       const CreationFailed& creation_failed) {
    // Held until the installing stages end, before anything is fetched.
    const auto folder_lock = lock_game_folder(targets.game_dir);
    if (!folder_lock) return std::unexpected(folder_lock.error());
    DownloadPool pool(client);
    const InstallPrefetch prefetch(pool, targets);
    StageRun run{pool, targets, game_folders(targets.game_dir), sender, creation_failed, prefetch, {}, {}};

    sender.send(event::Status{"Versions-Manifest laden …"});
    sender.send(event::Progress{0.05f});
    auto version = fetch_version(pool, targets.manifest_url);
    if (!version) return std::unexpected(version.error());
    run.game.version = std::move(*version);
    run.documents.version = &run.game.version;

    for (const RecipeStep& step : installation_recipe()) {
        if (auto done = run_stage(step, run); !done) return std::unexpected(done.error());
    }
    return std::move(run.game);
}
