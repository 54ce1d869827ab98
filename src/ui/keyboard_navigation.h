#pragma once

// Every control by keyboard, on top of ImGui's keyboard navigation
// (ImGuiConfigFlags_NavEnableKeyboard): the arrow keys move the focus, Space
// presses the focused control, and the two calls around ImGui::NewFrame()
// add what ImGui 1.86 leaves out:
// - Enter presses the focused control as Space does (ImGui 1.86 gives Enter
//   only to text fields and sliders); not while a control is in use, so Enter
//   still ends typing in a text field;
// - Tab moves the focus to the next enabled control and Shift+Tab back,
//   through both panels, and the focus frame shows after each move; while
//   the frame is hidden, the first Tab only shows it. ImGui 1.86 tabs only
//   between text fields and sliders, and from anything else always restarts
//   at the first. Every widget form is a tab stop (see place_item).
// GUI thread only (checked in debug and test builds).

struct KeyboardFrame {
    bool focus_drawn = false;  // the focused widget was drawn in the last frame
};

KeyboardFrame before_new_frame();
void after_new_frame(const KeyboardFrame& frame);
