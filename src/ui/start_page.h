#pragma once
#include "app/launcher_app.h"

// Hero texts, the card column (card, "Details anzeigen", log view) and the
// tagline, stacked and centred. Draws into the current window (the central area).
void draw_start_page(LauncherApp& app);
