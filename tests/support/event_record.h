#pragma once
#include <string>
#include <vector>

#include "core/event_queue.h"

// Everything queued so far, in order.
std::vector<WorkerEvent> drain_all(const EventReceiver& receiver);

// One event as a short line ("Status: Assets laden …", "Progress: 0.35",
// "GameStarted"), so a run's sequence can be compared as a list of texts.
std::string describe(const WorkerEvent& event);
std::vector<std::string> describe_all(const std::vector<WorkerEvent>& events);
