#include "ui/scale.h"

#include "core/rule_check.h"

namespace {

// The one window's scale. Read and written on the GUI thread only, so it
// needs no lock.
float current_scale = 1.0f;

constexpr const char* GUI_THREAD_RULE = "the display scale is used on the GUI thread only";

}  // namespace

float scaled(Points size) { return size.value * display_scale(); }

ImVec2 scaled(Points x, Points y) { return ImVec2(scaled(x), scaled(y)); }

float display_scale() {
    KORVANE_CHECK(on_first_thread(), GUI_THREAD_RULE);
    return current_scale;
}

void set_display_scale(float scale) {
    KORVANE_CHECK(on_first_thread(), GUI_THREAD_RULE);
    current_scale = scale;
}
