#pragma once
#include "app/launcher_app.h"

// The settings page: memory, Java path, the two options, the save button and
// the game folder. Every change is written to settings.json in the frame it
// is made, once per frame; the button, disabled while a run is busy, writes
// and confirms on the status line. Draws into the current window (the central area).
void draw_settings_page(LauncherApp& app);
