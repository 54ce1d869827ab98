#pragma once
#include "app/launcher_app.h"

// The settings page: memory, Java path, the two options, the save button and
// the game folder. Every change is written to settings.json in the frame it
// is made. Draws into the current window (the central area).
void draw_settings_page(LauncherApp& app);
