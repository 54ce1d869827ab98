#pragma once
#include <stop_token>

#include "core/event_queue.h"
#include "core/redraw.h"
#include "game/launch_targets.h"

// The body of an installation check's thread: check_installation
// (game/installation_check.h) on its own client with the installation's
// time-out, in the worker frame (worker_frame.h), closed by the check's
// closing Status or an Error.
void installation_check_worker(EventSender sender, RedrawHandle redraw, std::stop_token stop, LaunchTargets targets);
