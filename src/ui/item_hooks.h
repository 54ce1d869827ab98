#pragma once
#include <string>
#include <vector>

// Test builds only: ImGui's item hooks (IMGUI_ENABLE_TEST_ENGINE) collect
// every labelled widget of the current frame. The definitions are compiled
// into the program's ImGui library, so every program linking it finds them;
// the headless GUI tests build their own ImGui with hooks of their own.
struct SeenWidget {
    unsigned id;
    std::string label;
    float x, y, width, height;
    bool disabled;
};

// The widgets reported since the last call, in drawing order. GUI thread
// only (checked).
std::vector<SeenWidget> take_seen_widgets();
