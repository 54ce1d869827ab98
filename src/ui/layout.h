#pragma once
#include <functional>

#include "ui/metrics.h"

// Layout forms on top of ImGui's cursor. Each runs its contents at once, in
// the current window; the screens nest them like boxes.

using Contents = std::function<void()>;

// Widgets left to right, the item spacing apart. With a height (pixels), every widget
// form is centred vertically in a line of that height; without, ImGui's own
// baseline alignment applies.
void row(const Contents& contents, float height = 0.0f);

// Widgets top down, aligned to the left edge, in a group exactly `width` pixels wide
// (width 0: as wide as its widgets):
// wrapping text and full-width widgets inside end at its right edge.
void column(float width, const Contents& contents);

// Widgets top down, each centred horizontally in the available width.
void centred_column(const Contents& contents);

// An empty gap of that size in the current layout direction, on top of the
// item spacing.
void space(Points size);

// The contents dimmed and inert when `disabled` is set.
void disabled_scope(bool disabled, const Contents& contents);

// Used by the widget forms: places one widget of the given size in pixels according to
// the enclosing row or centred column, draws it, and restores the row's line.
void place_item(float width, float height, const Contents& draw);
