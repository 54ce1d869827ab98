#pragma once
#include <imgui.h>

// The window's two fixed panels (header and central area) are children of one
// ImGui window that covers the whole display, filled with the panel colour.
// They are flattened for keyboard navigation, so Tab and the arrow keys move
// between the widgets of both panels as if they were one.

// Begins the covering window; end it with ImGui::End() after the panels.
void begin_panels();

// Begins one panel: an undecorated child at `min` with `size` and the given
// inner margin, not movable. Content taller than the panel is cut off, or,
// with `scrolls`, scrolled to by the mouse wheel, the scroll bar that then
// shows, or the keyboard focus. End it with ImGui::EndChild().
void begin_panel(const char* name, ImVec2 min, ImVec2 size, ImVec2 margin, bool scrolls = false);
