#pragma once
#include "ui/layout.h"

// The three card styles: a rounded rectangle drawn behind a group of widgets,
// with an inner margin between its edge and the contents. Given a width, the
// card is exactly that wide (pixels) and its contents are laid out 2 × margin
// narrower; with width 0 it wraps them. Margins and radii are in ui/metrics.h.

// card_fill, card_border outline, MAIN_CARD_MARGIN, MAIN_CARD_RADIUS.
void main_card(float width, const Contents& contents);
// card_fill, card_border outline, SETTINGS_CARD_MARGIN, SETTINGS_CARD_RADIUS.
void settings_card(float width, const Contents& contents);
// deep_background, no outline, LOG_BOX_MARGIN, LOG_BOX_RADIUS.
void log_box(float width, const Contents& contents);
