#pragma once
#include <imgui.h>

// Space between a button's text and its edge (BUTTON_MARGIN_X × _Y), in pixels.
// ImGui has one frame padding for every framed widget; the buttons push this
// one, so check boxes, sliders and text fields keep ImGui's standard size.
ImVec2 button_margin();

// ImGui's dark theme with the launcher's palette and item spacing, every size
// of the style at the display's scale, installed into the current context
// before the first frame and again whenever the scale changes.
void install_theme();
