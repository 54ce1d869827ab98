#pragma once
#include <optional>
#include <string>
#include <string_view>

#include <imgui.h>

#include "ui/fonts.h"

// The widget forms every screen uses. Each is placed in the current layout
// (see layout.h); the interactive ones return true when clicked this frame.

struct LabelStyle {
    Points size = text_size::BODY;
    std::optional<ImU32> colour;  // absent: text_strong when strong, else text_default
    bool strong = false;          // only changes the colour, never the weight
    bool monospace = false;
};

// Non-interactive text, wrapped at the available width.
void styled_label(std::string_view text, const LabelStyle& style = {});

// ImGui's standard button at body size with the launcher's button margin.
bool secondary_button(const char* text);
// Its height in pixels: the line a row of secondary buttons is centred on.
float secondary_button_height();

// Full available width, at least 46 points high, primary_fill in every state,
// the label strong in text_on_accent at the given text size, centred.
bool primary_button(const char* text, Points size);

// A text that opens `link` (an https link only) in the default browser when
// clicked; underlined while hovered. Colour absent: hyperlink_colour.
bool hyperlink(const char* text, const std::string& link, const LabelStyle& style);

bool check_box(const char* text, bool& flag);

// A selectable text: no frame unless hovered, selection_background when selected.
bool tab(const char* text, bool selected);

// Full available width; the percentage (cut to a whole number) inside when
// asked for; a light band sweeps across it while animated.
void progress_bar(float fraction, bool show_percentage, bool animate);
