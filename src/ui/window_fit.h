#pragma once

// Fitting the window to its monitor's work area (the screen less taskbars and
// panels). Everything here is in screen pixels; the window's own sizes are
// those of its content area, without the frame the system draws around it.

struct ScreenPoint {
    int x = 0;
    int y = 0;
};

struct ScreenSize {
    int width = 0;
    int height = 0;
};

struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The frame's thickness at each edge (the title bar is the top one).
struct FrameExtents {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct WindowFit {
    ScreenSize size;
    ScreenSize minimum;
    ScreenPoint position;
    bool moved = false;  // position differs from where the window is now
};

// The window's size and minimum for a work area: the wanted size and the
// minimum (at the display's scale) as they are where the window and its frame
// fit; otherwise the largest size that does, and the window moved in by the
// least amount so that it and its title bar lie inside the work area. A
// window that fits stays where it is. The minimum never exceeds the room the
// work area leaves, and the size is never below the minimum. A work area of
// no size (no monitor could tell one) bounds nothing.
WindowFit fit_window(ScreenSize wanted, ScreenSize minimum, ScreenPoint position, FrameExtents frame,
                     ScreenRect work_area);
