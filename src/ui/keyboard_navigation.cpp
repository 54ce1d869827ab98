#include "ui/keyboard_navigation.h"

#include <imgui.h>
#include <imgui_internal.h>

#include "core/rule_check.h"

KeyboardFrame before_new_frame() {
    KORVANE_CHECK(on_first_thread(), "keyboard navigation runs on the GUI thread only");
    ImGuiContext& g = *ImGui::GetCurrentContext();
    ImGuiIO& io = g.IO;
    const auto down = [&](ImGuiKey key) {
        const int index = io.KeyMap[key];
        return index >= 0 && index < IM_ARRAYSIZE(io.KeysDown) && io.KeysDown[index];
    };
    if (g.ActiveId == 0 && (down(ImGuiKey_Enter) || down(ImGuiKey_KeyPadEnter)))
        io.NavInputs[ImGuiNavInput_Activate] = 1.0f;
    // NewFrame forgets it.
    return {.focus_drawn = g.NavId != 0 && g.NavIdIsAlive};
}

namespace {

void show_focus_frame(ImGuiContext& g) {
    g.NavDisableHighlight = false;
    g.NavDisableMouseHover = true;
    g.NavMousePosDirty = true;
}

}  // namespace

void after_new_frame(const KeyboardFrame& frame) {
    KORVANE_CHECK(on_first_thread(), "keyboard navigation runs on the GUI thread only");
    ImGuiContext& g = *ImGui::GetCurrentContext();
    // A tab request ImGui made in this NewFrame; the widgets are scored after
    // this. While the focus frame is hidden (nothing pressed by keyboard yet,
    // or the last press was the mouse's), Tab first shows where the focus is:
    // the first control, or the one last clicked. Then it goes forward from a
    // focused control still shown, and from one that is gone (a button that
    // went away when pressed) it starts at the first.
    if (g.NavMoveScoringItems && (g.NavMoveFlags & ImGuiNavMoveFlags_Tabbing) && frame.focus_drawn) {
        if (g.NavDisableHighlight) {
            ImGui::NavMoveRequestCancel();
            show_focus_frame(g);
        } else if (g.NavTabbingDir == 0) {
            g.NavTabbingDir = +1;
        }
    }
    // A move by Tab or an arrow key was applied in this NewFrame. ImGui hides
    // the focus frame after tabbing onto an inputable widget; show it.
    if (g.NavJustMovedToId != 0 && g.NavJustMovedToId == g.NavId) show_focus_frame(g);
}
