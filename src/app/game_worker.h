#pragma once
#include <stop_token>

#include "core/event_queue.h"
#include "core/redraw.h"
#include "core/session.h"
#include "core/settings.h"
#include "game/launch_targets.h"

// The body of a game thread: install_and_launch (game/install_and_launch.h),
// which sends GameStarted itself, in the worker frame (worker_frame.h),
// closed by Error when it fails.
void game_worker(Session session, Settings settings, EventSender sender, RedrawHandle redraw, std::stop_token stop,
                 LaunchTargets targets);
