#pragma once
#include <imgui.h>

#include "ui/metrics.h"

// Every size a screen names (a margin, a gap, a width, a height, a radius, a
// text size) is in Points (ui/metrics.h). It reaches ImGui only through
// scaled(), which multiplies it by the display's scale, so the window looks the
// same at 100 %, 150 % and 200 %. Sizes ImGui measures itself (text, available
// width, the style's values) are already in pixels and are not scaled again.
//
// The layout and widget forms take Points where a screen names a size
// (space(), LabelStyle::size, primary_button's size), so a screen writes
// `space(18_pt)`; a size a screen computes with itself is written
// `scaled(CARD_MAX_WIDTH)`.
float scaled(Points size);
ImVec2 scaled(Points x, Points y);

// The display's scale: 1 at 96 dpi. Set by the window when it opens and when
// the scale changes, before the theme and fonts are rebuilt for it. GUI thread
// only (checked in debug and test builds).
float display_scale();
void set_display_scale(float scale);
