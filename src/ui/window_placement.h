#pragma once
#include "ui/window_fit.h"

struct GLFWwindow;
struct GLFWmonitor;

// The window on its monitor, through GLFW. Window thread only.

// The monitor that shows the largest part of the window (frame included);
// the primary monitor when none shows any.
GLFWmonitor* monitor_of(GLFWwindow* window);

// Gives the window the size and minimum of fit_window() for the work area of
// monitor_of(window) and the frame GLFW reports, and moves it when that says
// so. Returns the size given.
ScreenSize place_on_monitor(GLFWwindow* window, ScreenSize wanted, ScreenSize minimum);
