#pragma once
#include <expected>
#include <filesystem>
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
// text is the one the window shows.
std::expected<void, std::string> install_and_launch(const Session& session, const Settings& settings,
                                                    const EventSender& sender, const LaunchTargets& targets);

// The body of the game worker thread: install_and_launch, then Error on
// failure, then always Finished, then one redraw request.
void game_worker(Session session, Settings settings, EventSender sender, RedrawHandle redraw, LaunchTargets targets);
