#include "ui/theme.h"

#include <initializer_list>

#include "ui/palette.h"
#include "ui/scale.h"

ImVec2 button_margin() { return scaled(BUTTON_MARGIN_X, BUTTON_MARGIN_Y); }

void install_theme() {
    ImGuiStyle& style = ImGui::GetStyle();
    style = ImGuiStyle();
    ImGui::StyleColorsDark(&style);
    ImVec4* colours = style.Colors;
    const auto set = [&](ImGuiCol slot, ImU32 colour) { colours[slot] = ImGui::ColorConvertU32ToFloat4(colour); };

    // ImGui has one background for every framed widget; the text field pushes
    // deep_background itself, so check boxes and sliders keep ImGui's.
    // Our two panels are ImGui windows, so they take the panel colour; pop-ups
    // and tooltips take the floating-window colour.
    set(ImGuiCol_WindowBg, palette::panel_background);
    set(ImGuiCol_PopupBg, palette::window_background);
    set(ImGuiCol_Text, palette::text_default);
    set(ImGuiCol_FrameBgHovered, palette::hover_background);
    set(ImGuiCol_FrameBgActive, palette::pressed_background);
    set(ImGuiCol_TextSelectedBg, palette::selection_background);
    set(ImGuiCol_Header, palette::selection_background);
    set(ImGuiCol_PlotHistogram, palette::selection_background);
    // The frame around the widget that has the keyboard focus.
    set(ImGuiCol_NavHighlight, palette::accent);

    style.ItemSpacing = ImVec2(ITEM_SPACING.value, ITEM_SPACING.value);
    // ImGui scales spacing, padding, rounding, scroll bar and grab sizes; the
    // outlines it leaves alone.
    const float scale = display_scale();
    style.ScaleAllSizes(scale);
    for (float* border : {&style.WindowBorderSize, &style.ChildBorderSize, &style.PopupBorderSize,
                          &style.FrameBorderSize, &style.TabBorderSize})
        *border *= scale;
}
