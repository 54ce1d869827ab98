#include "ui/scale.h"

namespace {

// The one window's scale. Read and written on the GUI thread only.
float current_scale = 1.0f;

}  // namespace

float scaled(Points size) { return size.value * current_scale; }

ImVec2 scaled(Points x, Points y) { return ImVec2(scaled(x), scaled(y)); }

float display_scale() { return current_scale; }

void set_display_scale(float scale) { current_scale = scale; }
