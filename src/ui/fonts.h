#pragma once
#include <imgui.h>

#include "ui/metrics.h"

// Replaces the atlas's fonts with DejaVu Sans at every size of
// SANS_TEXT_SIZES (body size first, so it is ImGui's default font) and DejaVu
// Sans Mono at every size of MONO_TEXT_SIZES, each with the letters of paths
// and logs and with Symbola merged in for the symbols (and, in the sizes of
// EMOJI_TEXT_SIZES, the emoji). Each is rasterised at its size in points
// times the display's scale, so text stays crisp at every scale; ImGui 1.86
// cannot scale a font, so each size is its own font. The atlas is built by
// the caller (the window: font_texture.h).
void load_fonts(ImFontAtlas& atlas);

// The loaded font of that size and family. Its FontSize is in pixels. Asking
// for a size the sheet does not list breaks a rule (checked in debug and test
// builds); release builds then fall back to the body font.
ImFont* font_of(Points size, bool monospace = false);
