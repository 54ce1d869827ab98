#pragma once
#include <expected>
#include <stop_token>
#include <string>

#include "core/event_queue.h"
#include "core/session.h"
#include "core/settings.h"
#include "game/launch_targets.h"

// One whole run: Java check, installation, Fabric, game start and its watch.
// Reports Status, Log, Progress and GameStarted through the sender; the error
// text is the one the window shows; a file or folder in the game folder that
// Windows refuses to create sends its hint line (refusal_hints.h) first, and
// so does a failed request that network_hints.h explains. A
// stop request ends the Java probe, the transfers and the watch at once, and
// no game is started after it.
std::expected<void, std::string> install_and_launch(const Session& session, const Settings& settings,
                                                    const EventSender& sender, const std::stop_token& stop,
                                                    const LaunchTargets& targets);
