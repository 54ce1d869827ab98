#pragma once
#include <expected>
#include <filesystem>
#include <stop_token>
#include <string>

#include "core/event_queue.h"
#include "core/redraw.h"
#include "core/session.h"
#include "core/settings.h"

// Where a game run installs and what it calls. The window fills it from the
// game folder and the service addresses; tests point it at local fakes.
struct LaunchTargets {
    std::filesystem::path game_dir;
    std::string manifest_url, asset_base_url, fabric_meta_url, fabric_api_url;
};

// One whole run: Java check, installation, Fabric, game start and its watch.
// Reports Status, Log, Progress and GameStarted through the sender; the error
// text is the one the window shows. A stop request ends the Java probe, the
// transfers and the watch at once, and no game is started after it.
std::expected<void, std::string> install_and_launch(const Session& session, const Settings& settings,
                                                    const EventSender& sender, const std::stop_token& stop,
                                                    const LaunchTargets& targets);

// The body of the game worker thread: install_and_launch, then Error on
// failure, then always Finished, then one redraw request. A run asked to stop
// (the window is closing) sends nothing more once it has ended.
void game_worker(Session session, Settings settings, EventSender sender, RedrawHandle redraw, std::stop_token stop,
                 LaunchTargets targets);
