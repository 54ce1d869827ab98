#pragma once
#include <string>
#include <vector>

// Test builds only: ImGui's item hooks (IMGUI_ENABLE_TEST_ENGINE) collect
// every labelled widget of the current frame. The definitions live in the
// ImGui library itself, so every program linking it finds them.
struct SeenWidget {
    std::string label;
    float x, y, width, height;
    bool disabled;
};

// The widgets reported since the last call, in drawing order. GUI thread only.
std::vector<SeenWidget> take_seen_widgets();
