#pragma once
#include <chrono>
#include <optional>

#include "app/launcher_app.h"

// While a run is busy the window draws at least this often, so status,
// progress and log events show up and the progress bar moves.
inline constexpr std::chrono::milliseconds BUSY_REDRAW_INTERVAL{120};

// One frame between ImGui::NewFrame and ImGui::Render: applies the queued
// worker events, draws the header and the current page across the whole
// display. Returns the longest the window may wait for the next frame:
// BUSY_REDRAW_INTERVAL while busy, nothing (wait for an event) otherwise.
std::optional<std::chrono::milliseconds> update_frame(LauncherApp& app);
