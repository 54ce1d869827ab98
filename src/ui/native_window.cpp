#include "ui/native_window.h"

#include <algorithm>
#include <mutex>

#include <GLFW/glfw3.h>  // with the GL 1.1 header: clearing and reading pixels
#include <imgui.h>
#include <imgui_impl_glfw.h>
#include <imgui_impl_opengl3.h>

#include "core/version.h"
#include "ui/fonts.h"
#include "ui/palette.h"
#include "ui/theme.h"
#include "ui/window_icon.h"

namespace {

constexpr int INITIAL_WIDTH = 980;
constexpr int INITIAL_HEIGHT = 680;
constexpr int MIN_WIDTH = 860;
constexpr int MIN_HEIGHT = 600;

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

NativeWindow::NativeWindow(GLFWwindow* window) : window_(window), redraw_gate_(std::make_shared<RedrawGate>()) {}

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
    const std::string title(WINDOW_TITLE);
    GLFWwindow* window = glfwCreateWindow(INITIAL_WIDTH, INITIAL_HEIGHT, title.c_str(), nullptr, nullptr);
    if (!window) {
        std::string failure = glfw_failure();
        glfwTerminate();
        return std::unexpected(std::move(failure));
    }
    set_window_icon(window);
    glfwSetWindowSizeLimits(window, MIN_WIDTH, MIN_HEIGHT, GLFW_DONT_CARE, GLFW_DONT_CARE);
    glfwMakeContextCurrent(window);
    glfwSwapInterval(1);

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    install_theme();
    load_fonts(*ImGui::GetIO().Fonts);
    ImGui_ImplGlfw_InitForOpenGL(window, true);
    ImGui_ImplOpenGL3_Init("#version 330 core");
    return NativeWindow(window);
}

NativeWindow::NativeWindow(NativeWindow&& other) noexcept
    : window_(other.window_), redraw_gate_(std::move(other.redraw_gate_)) {
    other.window_ = nullptr;
}

NativeWindow::~NativeWindow() {
    if (!window_) return;
    redraw_gate_->close();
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
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    ImGui::NewFrame();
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

void NativeWindow::hide() const { glfwHideWindow(window_); }

RedrawHandle NativeWindow::redraw_handle() const {
    return [gate = redraw_gate_] { gate->request(); };
}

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
