#include "ui/native_window.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>

#include <GLFW/glfw3.h>  // with the GL 1.1 header: clearing and reading pixels
#include <imgui.h>
#include <imgui_impl_glfw.h>
#include <imgui_impl_opengl3.h>

#include "core/version.h"
#include "ui/font_texture.h"
#include "ui/fonts.h"
#include "ui/key_presses.h"
#include "ui/keyboard_navigation.h"
#include "ui/palette.h"
#include "ui/scale.h"
#include "ui/theme.h"
#include "ui/window_icon.h"
#include "ui/window_placement.h"

namespace {

// A size as GLFW's screen coordinates, which are pixels on X11 and on
// per-monitor aware Windows.
int screen_size(Points size, float scale) { return static_cast<int>(std::lround(size.value * scale)); }

// GLFW's content scale of the window's monitor: 1 at 96 dpi.
float content_scale(GLFWwindow* window) {
    float x = 1.0f;
    float y = 1.0f;
    glfwGetWindowContentScale(window, &x, &y);
    return x > 0.0f ? x : 1.0f;
}

std::string glfw_failure() {
    const char* description = nullptr;
    glfwGetError(&description);
    return description ? description : "GLFW failed";
}

}  // namespace

// Lets redraw requests through to GLFW until the window's end closes it. A
// request holds the lock while it is in GLFW, so once closed, no request is
// left under way when GLFW is torn down.
struct NativeWindow::RedrawGate {
    std::mutex mutex;
    bool open = true;

    void request() {
        std::lock_guard lock(mutex);
        if (open) glfwPostEmptyEvent();
    }
    void close() {
        std::lock_guard lock(mutex);
        open = false;
    }
};

// What the GLFW callbacks tell the frame loop: whether the scale or the
// window's monitor may have changed, and the window's size in points as the
// player last chose it, kept across a change; and the keys pressed since the
// last frame.
struct NativeWindow::DisplayWatch {
    bool check = false;
    Points width = WINDOW_WIDTH;
    Points height = WINDOW_HEIGHT;
    GLFWmonitor* monitor = nullptr;
    // The size the window was last given to fit its monitor: a resize to it
    // is not the player's choice.
    ScreenSize fitted;
    KeyPresses keys;
#ifdef KORVANE_TEST_HOOKS
    std::optional<float> raised;
#endif

    float scale(GLFWwindow* window) const {
#ifdef KORVANE_TEST_HOOKS
        if (raised) return *raised;
#endif
        return content_scale(window);
    }
    // The kept size at `scale`, fitted to the window's monitor.
    void fit(GLFWwindow* window, float scale) {
        monitor = monitor_of(window);
        fitted = place_on_monitor(window, {screen_size(width, scale), screen_size(height, scale)},
                                  {screen_size(WINDOW_MIN_WIDTH, scale), screen_size(WINDOW_MIN_HEIGHT, scale)});
    }
    static void on_change(GLFWwindow* window) {
        static_cast<DisplayWatch*>(glfwGetWindowUserPointer(window))->check = true;
    }
};

NativeWindow::NativeWindow(GLFWwindow* window, std::unique_ptr<DisplayWatch> display_watch)
    : window_(window), redraw_gate_(std::make_shared<RedrawGate>()), display_watch_(std::move(display_watch)) {
    glfwSetWindowUserPointer(window_, display_watch_.get());
    glfwSetWindowContentScaleCallback(window_, [](GLFWwindow* w, float, float) { DisplayWatch::on_change(w); });
    glfwSetWindowSizeCallback(window_, [](GLFWwindow* w, int, int) { DisplayWatch::on_change(w); });
    glfwSetWindowPosCallback(window_, [](GLFWwindow* w, int, int) { DisplayWatch::on_change(w); });
    // In place of ImGui's own, which it passes the event to first.
    glfwSetKeyCallback(window_, [](GLFWwindow* w, int key, int scancode, int action, int mods) {
        ImGui_ImplGlfw_KeyCallback(w, key, scancode, action, mods);
        static_cast<DisplayWatch*>(glfwGetWindowUserPointer(w))->keys.on_key(key, action);
    });
}

std::expected<NativeWindow, std::string> open_native_window() {
    if (!glfwInit()) return std::unexpected(glfw_failure());
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    // An explicit X11 class, so desktops match the window to its desktop entry.
    const std::string window_class(WINDOW_CLASS);
    glfwWindowHintString(GLFW_X11_CLASS_NAME, window_class.c_str());
    glfwWindowHintString(GLFW_X11_INSTANCE_NAME, window_class.c_str());
    // On Windows GLFW then sizes the window for its monitor's scale and
    // follows a move to a monitor of another scale; X11 needs the size set.
    // Hidden until its size in pixels is set and fitted to the monitor.
    glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    const std::string title(WINDOW_TITLE);
    GLFWwindow* window = glfwCreateWindow(screen_size(WINDOW_WIDTH, 1.0f), screen_size(WINDOW_HEIGHT, 1.0f),
                                          title.c_str(), nullptr, nullptr);
    if (!window) {
        std::string failure = glfw_failure();
        glfwTerminate();
        return std::unexpected(std::move(failure));
    }
    set_window_icon(window);
    const float scale = content_scale(window);
    set_display_scale(scale);
    auto display_watch = std::make_unique<NativeWindow::DisplayWatch>();
    display_watch->fit(window, scale);
    glfwShowWindow(window);
    glfwMakeContextCurrent(window);
    glfwSwapInterval(1);

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    install_theme();
    load_fonts(*io.Fonts);
    ImGui_ImplGlfw_InitForOpenGL(window, true);
    // Its loader opens libGL.so.1 by name; without it nothing can be drawn.
    if (!ImGui_ImplOpenGL3_Init("#version 330 core")) {
        ImGui_ImplGlfw_Shutdown();
        ImGui::DestroyContext();
        glfwDestroyWindow(window);
        glfwTerminate();
        return std::unexpected("OpenGL could not be loaded (libGL.so.1)");
    }
    // The backend's shaders, with its RGBA font texture, replaced at once.
    ImGui_ImplOpenGL3_CreateDeviceObjects();
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    upload_font_texture(*io.Fonts);
    return NativeWindow(window, std::move(display_watch));
}

NativeWindow::NativeWindow(NativeWindow&& other) noexcept
    : window_(other.window_),
      redraw_gate_(std::move(other.redraw_gate_)),
      display_watch_(std::move(other.display_watch_)) {
    other.window_ = nullptr;
}

NativeWindow::~NativeWindow() {
    if (!window_) return;
    redraw_gate_->close();
    delete_font_texture(*ImGui::GetIO().Fonts);
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext();
    glfwDestroyWindow(window_);
    glfwTerminate();
}

bool NativeWindow::should_close() const { return glfwWindowShouldClose(window_); }

void NativeWindow::wait(std::optional<std::chrono::milliseconds> timeout) const {
    if (!timeout)
        glfwWaitEvents();
    else if (timeout->count() <= 0)
        glfwPollEvents();
    else
        glfwWaitEventsTimeout(std::chrono::duration<double>(*timeout).count());
}

void NativeWindow::begin_frame() const {
    apply_display_change();
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    if (display_watch_->keys.apply(window_)) glfwPostEmptyEvent();
    const KeyboardFrame keyboard = before_new_frame();
    ImGui::NewFrame();
    after_new_frame(keyboard);
}

// Between frames: ImGui holds no pointer into the old fonts now.
void NativeWindow::apply_display_change() const {
    DisplayWatch& watch = *display_watch_;
    if (!watch.check) return;
    watch.check = false;
    const float scale = watch.scale(window_);
    if (scale == display_scale()) {
        int width = 0;
        int height = 0;
        glfwGetWindowSize(window_, &width, &height);
        if (width != watch.fitted.width || height != watch.fitted.height) {
            watch.width = Points(static_cast<float>(width) / scale);
            watch.height = Points(static_cast<float>(height) / scale);
        }
        if (monitor_of(window_) == watch.monitor) return;
    } else {
        set_display_scale(scale);
        install_theme();
        load_fonts(*ImGui::GetIO().Fonts);
        upload_font_texture(*ImGui::GetIO().Fonts);
    }
    watch.fit(window_, scale);
}

void NativeWindow::render() const {
    ImGui::Render();
    int width = 0;
    int height = 0;
    glfwGetFramebufferSize(window_, &width, &height);
    glViewport(0, 0, width, height);
    const ImVec4 clear = ImGui::ColorConvertU32ToFloat4(palette::panel_background);
    glClearColor(clear.x, clear.y, clear.z, clear.w);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void NativeWindow::present() const { glfwSwapBuffers(window_); }

bool NativeWindow::release_unseen() const {
    const ImGuiIO& io = ImGui::GetIO();
    for (int button = 0; button <= GLFW_MOUSE_BUTTON_LAST && button < IM_ARRAYSIZE(io.MouseDown); ++button)
        if (io.MouseDown[button] && glfwGetMouseButton(window_, button) == GLFW_RELEASE) return true;
    return false;
}

void NativeWindow::hide() const { glfwHideWindow(window_); }

void NativeWindow::come_to_front() const {
    if (glfwGetWindowAttrib(window_, GLFW_ICONIFIED) != 0) glfwRestoreWindow(window_);
    glfwShowWindow(window_);
    glfwFocusWindow(window_);
}

RedrawHandle NativeWindow::redraw_handle() const {
    return [gate = redraw_gate_] { gate->request(); };
}

#ifdef KORVANE_TEST_HOOKS
NativeWindow::Pixels NativeWindow::read_pixels() const {
    Pixels pixels;
    glfwGetFramebufferSize(window_, &pixels.width, &pixels.height);
    std::vector<std::uint8_t> bottom_up(static_cast<std::size_t>(pixels.width) * pixels.height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, pixels.width, pixels.height, GL_RGB, GL_UNSIGNED_BYTE, bottom_up.data());
    const std::size_t stride = static_cast<std::size_t>(pixels.width) * 3;
    pixels.rgb.resize(bottom_up.size());
    for (int y = 0; y < pixels.height; ++y) {
        std::copy_n(bottom_up.begin() + static_cast<std::ptrdiff_t>((pixels.height - 1 - y) * stride), stride,
                    pixels.rgb.begin() + static_cast<std::ptrdiff_t>(y * stride));
    }
    return pixels;
}

void NativeWindow::raise_scale_change(float scale) const {
    display_watch_->raised = scale;
    display_watch_->check = true;
}

void NativeWindow::wait_until_shown() const {
    glFinish();
    // On X11 the swap may leave the frame's image in the connection's buffer;
    // the size query is a round trip on that connection, answered after the
    // server has drawn the image.
    int width = 0;
    int height = 0;
    glfwGetWindowSize(window_, &width, &height);
}
#endif
