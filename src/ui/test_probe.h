#pragma once
#include "app/launcher_app.h"

// Test builds only (KORVANE_TEST_HOOKS): after each frame the window writes
// what it shows to the file named by KORVANE_TEST_STATE_FILE, as JSON: the
// status line and the other fields a player sees, and every labelled widget
// with its rectangle in window coordinates, so the journey tests can click
// the real program with real X11 input.
void write_test_probe(const LauncherApp& app);
