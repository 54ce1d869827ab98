#pragma once
#include <imgui.h>

// The launcher's colours, 8-bit RGBA. Colours with alpha below 255 hold
// premultiplied channel values. ImGui's OpenGL backend blends straight alpha,
// so it multiplies them by alpha once more: they come out darker than
// premultiplied blending would draw them.
namespace palette {
constexpr ImU32 rgba(unsigned r, unsigned g, unsigned b, unsigned a = 255) { return IM_COL32(r, g, b, a); }

// Installed into the theme.
inline constexpr ImU32 panel_background = rgba(6, 12, 22);
inline constexpr ImU32 window_background = rgba(9, 18, 31);
inline constexpr ImU32 text_default = rgba(234, 243, 255);
inline constexpr ImU32 deep_background = rgba(4, 9, 16);
inline constexpr ImU32 selection_background = rgba(24, 60, 78);
inline constexpr ImU32 hyperlink_colour = rgba(56, 225, 196);
inline constexpr ImU32 hover_background = rgba(20, 40, 56);
inline constexpr ImU32 pressed_background = rgba(26, 52, 70);

// Given by the screens to their own texts and shapes.
inline constexpr ImU32 accent = rgba(56, 225, 196);
inline constexpr ImU32 accent_light = rgba(126, 240, 212);
inline constexpr ImU32 text_muted = rgba(147, 167, 196);
inline constexpr ImU32 text_error = rgba(255, 154, 154);
inline constexpr ImU32 text_on_accent = rgba(4, 18, 27);
inline constexpr ImU32 text_strong = rgba(255, 255, 255);
inline constexpr ImU32 primary_fill = rgba(50, 210, 200);
inline constexpr ImU32 card_fill = rgba(12, 22, 36);
inline constexpr ImU32 card_border = rgba(38, 58, 82);
inline constexpr ImU32 avatar_base = rgba(118, 132, 243, 230);
inline constexpr ImU32 avatar_top = rgba(70, 189, 243, 230);
}  // namespace palette
