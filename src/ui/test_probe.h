#pragma once
#include <filesystem>
#include <optional>

#include "app/launcher_app.h"

// Test builds only (KORVANE_TEST_HOOKS): after each frame the window writes
// what it shows to the file named by KORVANE_TEST_STATE_FILE, as JSON: the
// status line and the other fields a player sees, and every labelled widget
// with its rectangle in window coordinates, so the journey tests can click
// the real program with real X11 input.

// The file named by KORVANE_TEST_STATE_FILE; none when it is unset or empty.
// Read once, when the window opens.
std::optional<std::filesystem::path> test_probe_file();

// Takes the widgets seen in this frame and, given a file, replaces it whole.
void write_test_probe(const LauncherApp& app, const std::optional<std::filesystem::path>& file);
