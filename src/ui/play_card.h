#pragma once
#include "app/launcher_app.h"

// The play card's pieces inside the sign-in card: the play button (action
// area while signed in) and the progress bar with the status line under it.
void draw_play_button(LauncherApp& app);
void draw_progress_and_status(const LauncherApp& app);
