#pragma once
#include <imgui.h>

// Begins one of the window's two fixed panels: an undecorated ImGui window at
// `min` with `size`, filled with the panel colour, with the given inner margin,
// neither movable nor scrollable. End it with ImGui::End().
void begin_panel(const char* name, ImVec2 min, ImVec2 size, ImVec2 margin);
