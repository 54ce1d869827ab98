#pragma once

struct GLFWwindow;

// Gives the window the program's icon (made from data/icons at build time) in
// the sizes window managers ask for.
void set_window_icon(GLFWwindow* window);
