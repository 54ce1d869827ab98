#pragma once
#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/redraw.h"

struct GLFWwindow;

// The one native window: GLFW with an OpenGL 3.3 core context, ImGui bound to
// it through the GLFW and OpenGL 3 backends, the launcher's theme and fonts
// installed, keyboard navigation on, no imgui.ini. Closing it is the caller's
// cue to end the loop.
//
// Sizes follow the display's scale (GLFW's content scale of the window's
// monitor): the window opens at WINDOW_WIDTH × WINDOW_HEIGHT (ui/metrics.h)
// and cannot be made smaller than WINDOW_MIN_WIDTH × WINDOW_MIN_HEIGHT, as far
// as its monitor's work area leaves room for them with the frame; where it does not, the window takes the largest size
// that fits and is moved inside the work area, and its minimum is no larger.
// When the scale changes (GLFW's content-scale call, or found on a resize,
// since GLFW does not call in every case), the next frame rebuilds the theme
// and fonts for it and keeps the window's size in points; after a change of
// scale or of monitor, it fits the window to the monitor again.
class NativeWindow {
    struct RedrawGate;
    struct DisplayWatch;
public:
    ~NativeWindow();
    NativeWindow(NativeWindow&& other) noexcept;
    NativeWindow& operator=(NativeWindow&&) = delete;

    bool should_close() const;
    // Sleeps until an input event, a redraw request or the time-out (none:
    // no time-out; zero: only takes the pending events).
    void wait(std::optional<std::chrono::milliseconds> timeout) const;
    // Applies a scale change first, then starts ImGui's frame.
    void begin_frame() const;
    // Draws ImGui's frame into the back buffer; present() shows it.
    void render() const;
    void present() const;
    // A mouse button that ImGui's last frame saw down and GLFW has since seen
    // released: the next frame must come without waiting for another event.
    bool release_unseen() const;
    // Takes the window off the screen while the program finishes its end.
    void hide() const;
    // Restores the window when it is minimised and asks for the input focus.
    void come_to_front() const;

    // Callable from any thread: wakes the loop for a new frame. Once the
    // window's end has begun, a call does nothing.
    RedrawHandle redraw_handle() const;

#ifdef KORVANE_TEST_HOOKS
    // The rendered, not yet presented frame as RGB rows, top row first.
    struct Pixels {
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> rgb;
    };
    Pixels read_pixels() const;
    // From now on the window's scale reads as `scale`, handled as a change
    // GLFW reported, from the next frame on.
    void raise_scale_change(float scale) const;
    // Returns once the presented frame is on the screen, so what a test reads
    // after this is what a screenshot shows.
    void wait_until_shown() const;
#endif

private:
    friend std::expected<NativeWindow, std::string> open_native_window();
    NativeWindow(GLFWwindow* window, std::unique_ptr<DisplayWatch> display_watch);
    void apply_display_change() const;

    GLFWwindow* window_;
    std::shared_ptr<RedrawGate> redraw_gate_;
    std::unique_ptr<DisplayWatch> display_watch_;
};

// Fails with GLFW's description when no window or GL context can be had.
std::expected<NativeWindow, std::string> open_native_window();
