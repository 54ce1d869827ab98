#pragma once
#include <expected>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>

#include "core/event_queue.h"
#include "core/redraw.h"

// How a run's body ended: the event that reports its success (none when the
// body has sent what there is to say itself), or the error text the window shows.
using RunOutcome = std::expected<std::optional<WorkerEvent>, std::string>;

// The frame every run's thread runs its body in. An exception out of the body
// counts as its error. Then come the success event or Error, then Finished,
// which the window's busy flag waits for, then one redraw request. The one
// exception is a run asked to stop (the window is closing): whatever the body
// ended with, nobody will see it, so nothing more is sent.
void run_in_worker_frame(const EventSender& sender, const RedrawHandle& redraw, const std::stop_token& stop,
                         const std::function<RunOutcome()>& body);
