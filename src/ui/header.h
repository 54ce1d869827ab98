#pragma once
#include "app/launcher_app.h"

// The top panel, HEADER_PANEL_HEIGHT high: logo, product name, game version, the two page tabs and the
// update indicator. Draws its own ImGui window across the top of the screen.
void draw_header(LauncherApp& app);
