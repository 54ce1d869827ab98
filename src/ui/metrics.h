#pragma once
#include <compare>

// Every size the screens name, in one sheet. Sizes are in points (logical
// pixels, 1 at 96 dpi); only scaled() (ui/scale.h) turns points into the
// pixels ImGui works in.

// A size in points. A type of its own, so that a pixel value (anything ImGui
// measures) cannot be passed where points are meant, nor points where pixels
// are: a screen writes `space(6_pt)` or names a size from this sheet.
struct Points {
    constexpr explicit Points(float points) : value(points) {}
    float value;

    friend constexpr Points operator+(Points a, Points b) { return Points(a.value + b.value); }
    friend constexpr Points operator*(float times, Points size) { return Points(times * size.value); }
    friend constexpr auto operator<=>(Points, Points) = default;
};

constexpr Points operator""_pt(unsigned long long points) { return Points(static_cast<float>(points)); }
constexpr Points operator""_pt(long double points) { return Points(static_cast<float>(points)); }

// The window: the size it opens at and the least it can be made.
inline constexpr Points WINDOW_WIDTH = 980_pt;
inline constexpr Points WINDOW_HEIGHT = 680_pt;
inline constexpr Points WINDOW_MIN_WIDTH = 860_pt;
inline constexpr Points WINDOW_MIN_HEIGHT = 600_pt;

// Text sizes. Each is a font of its own (ImGui 1.86 cannot scale one), and
// fonts.cpp loads exactly the sizes listed in SANS_TEXT_SIZES and MONO_TEXT_SIZES.
namespace text_size {
inline constexpr Points HERO = 30_pt;      // the start page's title; the device code (mono)
inline constexpr Points TITLE = 24_pt;     // the logo, the settings page's title
inline constexpr Points PRODUCT = 20_pt;   // the product name in the header
inline constexpr Points LARGE = 18_pt;     // the player's name and initials, the play button
inline constexpr Points SIGN_IN = 17_pt;   // the sign-in button
inline constexpr Points LINK = 16_pt;      // the device-code link
inline constexpr Points SUBTITLE = 15_pt;  // the line under the start page's title
inline constexpr Points BODY = 14_pt;      // everything that names no size of its own
inline constexpr Points VERSION = 13_pt;   // the game version in the header
inline constexpr Points SMALL = 12_pt;     // hints, captions, the update indicator; log lines (mono)
}  // namespace text_size

// Body first, so it is ImGui's default font.
inline constexpr Points SANS_TEXT_SIZES[] = {text_size::BODY,    text_size::HERO,    text_size::TITLE,
                                             text_size::PRODUCT, text_size::LARGE,   text_size::SIGN_IN,
                                             text_size::LINK,    text_size::SUBTITLE, text_size::VERSION,
                                             text_size::SMALL};
inline constexpr Points MONO_TEXT_SIZES[] = {text_size::SMALL, text_size::HERO};
// The sans sizes whose texts draw the emoji beyond U+FFFF (🌐 🎮 🏠 👉 💾 📋):
// the tabs, buttons and status line, the logo, the device-code link. Only
// these fonts carry them: a font's glyph index spans every code point up to
// its highest, about 1 MB per font for these.
inline constexpr Points EMOJI_TEXT_SIZES[] = {text_size::BODY, text_size::TITLE, text_size::LINK};

// Lines: a card's outline, the header's lower edge, a separator, a link's underline.
inline constexpr Points LINE_WIDTH = 1_pt;

// The theme: the gap between widgets, and a button's margin around its text.
inline constexpr Points ITEM_SPACING = 10_pt;
inline constexpr Points BUTTON_MARGIN_X = 16_pt;
inline constexpr Points BUTTON_MARGIN_Y = 9_pt;
inline constexpr Points PRIMARY_BUTTON_MIN_HEIGHT = 46_pt;

// The two panels: the inner margin of the standard panel frame, which the
// header keeps at the sides and narrows above and below its content.
inline constexpr Points PANEL_MARGIN = 8_pt;
inline constexpr Points HEADER_MARGIN_Y = 2_pt;
inline constexpr Points HEADER_CONTENT_HEIGHT = 54_pt;
inline constexpr Points HEADER_PANEL_HEIGHT = HEADER_CONTENT_HEIGHT + 2 * HEADER_MARGIN_Y;
// Between the tabs and the header's right edge.
inline constexpr Points HEADER_RIGHT_INSET = 6_pt;

// The card styles: inner margin and corner radius.
inline constexpr Points MAIN_CARD_MARGIN = 22_pt;
inline constexpr Points MAIN_CARD_RADIUS = 16_pt;
inline constexpr Points SETTINGS_CARD_MARGIN = 18_pt;
inline constexpr Points SETTINGS_CARD_RADIUS = 14_pt;
inline constexpr Points LOG_BOX_MARGIN = 10_pt;
inline constexpr Points LOG_BOX_RADIUS = 10_pt;

// The start page's card column: at most this wide, and this much narrower
// than the central area when that is narrower.
inline constexpr Points CARD_MAX_WIDTH = 560_pt;
inline constexpr Points CARD_SIDE_ALLOWANCE = 24_pt;

// The player's avatar in the card.
inline constexpr Points AVATAR_SIZE = 44_pt;
inline constexpr Points AVATAR_RADIUS = 12_pt;

// The log view's scroll area grows with its lines up to this height.
inline constexpr Points LOG_VIEW_MAX_HEIGHT = 140_pt;
