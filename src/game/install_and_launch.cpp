#include <algorithm>
#include <iterator>
#include <thread>

#include "core/os_error.h"
#include "core/run_stop.h"
#include "core/version.h"
#include "game/game_folders.h"
#include "game/game_process.h"
#include "game/install_and_launch.h"
#include "game/install_game.h"
#include "game/java_check.h"
#include "game/launch_command.h"
#include "game/network_hints.h"
#include "game/refusal_hints.h"
#include "platform/executable_path.h"
#include "platform/path_text.h"

namespace {

std::expected<void, std::string> install_and_launch_on(HttpClient& client, const Session& session,
                                                       const Settings& settings, const EventSender& sender,
                                                       const std::stop_token& stop, const LaunchTargets& targets) {
    const GameFolders folders = game_folders(targets.game_dir);
    const std::string java = java_command(settings);
    // Windows refusing a file or folder in the game folder is explained before the error.
    const CreationFailed explain_refusal = [&](const std::error_code& error) {
        if (auto hint = folder_refusal_hint(error, targets.game_dir, executable_path(), java))
            sender.send(event::Log{std::move(*hint)});
    };
    std::error_code error;
    std::filesystem::create_directories(folders.natives, error);
    if (error) {
        explain_refusal(error);
        return std::unexpected(os_error_text(error));
    }

    // The form java.exe reads its own path in, for the probe as for the game.
    const auto program = java_program(java);
    if (!program) return std::unexpected(program.error());
    // The first connection is set up while Java answers; no request goes before the check has passed.
    std::expected<void, std::string> checked;
    {
        const std::jthread connecting([&](const std::stop_token& enough) {
            client.connect_ahead(targets.manifest_url, enough);
        });
        checked = check_java(*program, sender, JavaProbeLimits{.stop = stop});
    }
    if (!checked) return checked;

    auto game = install_game(client, targets, sender, explain_refusal);
    if (!game) return std::unexpected(game.error());
    // The stages without transfers do not look at the stop request; no game starts after it.
    if (stop.stop_requested()) return std::unexpected(std::string(RUN_STOPPED));

    const auto paths = command_line_paths(targets.game_dir, folders.natives, game->classpath);
    if (!paths) return std::unexpected(paths.error());
    const PlaceholderMap placeholders = build_placeholders(session, *paths, game->asset_index_name);
    auto jvm_arguments = build_jvm_arguments(game->version, game->fabric.profile, settings, placeholders, *paths);
    std::ranges::move(proxy_jvm_arguments(client.game_proxy()), std::back_inserter(jvm_arguments));
    const auto game_arguments = build_game_arguments(game->version, settings, placeholders);

    sender.send(event::Status{"Starte Minecraft " + std::string(MINECRAFT_VERSION) + " …"});
    sender.send(event::Progress{1.0f});
    sender.send(event::Log{"Log-Datei: " + path_text(launch_log_path(targets.game_dir))});
    // Only the counts: the arguments hold the access token and are never logged.
    sender.send(event::Log{"java (" + std::to_string(jvm_arguments.size()) + " JVM- / " +
                           std::to_string(game_arguments.size()) + " Spiel-Argumente) → " + game->fabric.main_class});
    return spawn_game(*program, jvm_arguments, game->fabric.main_class, game_arguments, targets.game_dir, sender,
                      steady_poll_clock(stop));
}

}  // namespace

std::expected<void, std::string> install_and_launch(const Session& session, const Settings& settings,
                                                    const EventSender& sender, const std::stop_token& stop,
                                                    const LaunchTargets& targets) {
    auto client = http_client(INSTALL_TIMEOUT, stop, hint_to_log(sender));
    if (!client) return std::unexpected(client.error());
    auto ran = install_and_launch_on(*client, session, settings, sender, stop, targets);
    if (!ran) explain_network_failure(sender, ran.error(), *client, NetworkRun::Installation);
    return ran;
}
