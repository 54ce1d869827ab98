#pragma once
#include "app/launcher_app.h"

inline constexpr float CARD_MAX_WIDTH = 560.0f;
inline constexpr float CARD_SIDE_ALLOWANCE = 24.0f;

// Hero texts, the card column (card, "Details anzeigen", log view) and the
// tagline, stacked and centred. Draws into the current window (the central area).
void draw_start_page(LauncherApp& app);
