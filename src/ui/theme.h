#pragma once
#include <imgui.h>

// Space between a button's text and its edge (16 × 9). ImGui has one frame
// padding for every framed widget; the buttons push this one, so check boxes,
// sliders and text fields keep ImGui's standard size.
inline const ImVec2 BUTTON_MARGIN{16.0f, 9.0f};

// ImGui's dark theme with the launcher's palette and item spacing, installed
// once into the current context before the first frame.
void install_theme();
