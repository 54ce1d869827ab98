#include "ui/layout.h"

#include <algorithm>
#include <cmath>

#include <imgui.h>
#include <imgui_internal.h>

#include "ui/scale.h"

namespace {

// Window storage key of the centred-column mark. ImGui keeps per-window
// storage; the mark is set and restored within one frame.
ImGuiID centred_key() { return ImHashStr("korvane/centred-column"); }

bool in_row(const ImGuiWindow* window) { return window->DC.LayoutType == ImGuiLayoutType_Horizontal; }

// Marks the contents as not centred and in the given direction; restores both after.
void with_layout(ImGuiLayoutType type, bool centred, const Contents& contents) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const ImGuiLayoutType saved_type = window->DC.LayoutType;
    const bool saved_centred = window->StateStorage.GetBool(centred_key());
    window->DC.LayoutType = type;
    window->StateStorage.SetBool(centred_key(), centred);
    contents();
    window->StateStorage.SetBool(centred_key(), saved_centred);
    window->DC.LayoutType = saved_type;
}


// Draws one widget as a tab stop. ImGui 1.86 makes only its "inputable"
// widgets (text fields, sliders) tab stops; the flag adds the others.
void draw_tab_stop(const Contents& draw) {
    ImGui::PushItemFlag(ImGuiItemFlags_Inputable, true);
    draw();
    ImGui::PopItemFlag();
}

}  // namespace

void row(const Contents& contents, float height) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    ImGui::BeginGroup();
    window->DC.CurrLineSize.y = height;
    with_layout(ImGuiLayoutType_Horizontal, false, contents);
    ImGui::EndGroup();
}

void column(float width, const Contents& contents) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (width <= 0.0f) {
        ImGui::BeginGroup();
        with_layout(ImGuiLayoutType_Vertical, false, contents);
        ImGui::EndGroup();
        return;
    }
    width = std::floor(width);
    if (!in_row(window) && window->StateStorage.GetBool(centred_key())) {
        const float left = window->DC.CursorPos.x;
        const float right = ImGui::GetContentRegionMaxAbs().x;
        window->DC.CursorPos.x = std::floor(left + std::max(0.0f, (right - left - width) / 2));
    }
    const float left = window->DC.CursorPos.x;
    const ImRect saved_work = window->WorkRect;
    const ImRect saved_content = window->ContentRegionRect;
    window->WorkRect.Max.x = left + width;
    window->ContentRegionRect.Max.x = left + width;

    ImGui::BeginGroup();
    with_layout(ImGuiLayoutType_Vertical, false, contents);
    window->DC.CursorMaxPos.x = std::max(window->DC.CursorMaxPos.x, left + width);
    window->WorkRect = saved_work;
    window->ContentRegionRect = saved_content;
    ImGui::EndGroup();
}

void centred_column(const Contents& contents) {
    ImGui::BeginGroup();
    with_layout(ImGuiLayoutType_Vertical, true, contents);
    ImGui::EndGroup();
}

void space(Points size) {
    const float pixels = scaled(size);
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const ImVec2 spacing = ImGui::GetStyle().ItemSpacing;
    if (in_row(window)) {
        window->DC.CursorPos.x += pixels;
        window->DC.CursorMaxPos.x = std::max(window->DC.CursorMaxPos.x, window->DC.CursorPos.x - spacing.x);
    } else {
        window->DC.CursorPos.y += pixels;
        window->DC.CursorMaxPos.y = std::max(window->DC.CursorMaxPos.y, window->DC.CursorPos.y - spacing.y);
    }
}

void disabled_scope(bool disabled, const Contents& contents) {
    ImGui::BeginDisabled(disabled);
    contents();
    ImGui::EndDisabled();
}

void place_item(float width, float height, const Contents& draw) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (!in_row(window)) {
        if (window->StateStorage.GetBool(centred_key())) {
            const float left = window->DC.CursorPos.x;
            const float right = ImGui::GetContentRegionMaxAbs().x;
            window->DC.CursorPos.x = std::floor(left + std::max(0.0f, (right - left - width) / 2));
        }
        draw_tab_stop(draw);
        return;
    }
    // In a row of known height: move down by half the difference, then put the
    // line back where it was so the next widget starts at the row's top.
    const float top = window->DC.CursorPos.y;
    const float line = window->DC.CurrLineSize.y;
    const float saved_max_y = window->DC.CursorMaxPos.y;
    if (line > height) {
        window->DC.CursorPos.y = top + std::floor((line - height) / 2);
        window->DC.CurrLineTextBaseOffset = 0.0f;
    }
    draw_tab_stop(draw);
    if (line > height) {
        window->DC.CursorPos.y = top;
        window->DC.CurrLineSize.y = line;
        window->DC.CursorMaxPos.y = std::max(saved_max_y, top + line);
    }
}
