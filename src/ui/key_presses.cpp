#include "ui/key_presses.h"

#include <GLFW/glfw3.h>
#include <imgui.h>

static_assert(sizeof(ImGuiIO::KeysDown) / sizeof(bool) == 512);

void KeyPresses::on_key(int key, int action) {
    if (action == GLFW_PRESS && key >= 0 && key < KEYS) pressed_.set(static_cast<std::size_t>(key));
}

bool KeyPresses::apply(GLFWwindow* window) {
    ImGuiIO& io = ImGui::GetIO();
    for (int key = 0; key < KEYS; ++key) {
        const auto bit = static_cast<std::size_t>(key);
        // Read as down in the last frame only because it was pressed: now as
        // it really is (its release, if it came, was written over).
        if (held_[bit]) io.KeysDown[key] = glfwGetKey(window, key) == GLFW_PRESS;
        held_[bit] = pressed_[bit] && !io.KeysDown[key];
        if (held_[bit]) io.KeysDown[key] = true;
    }
    pressed_.reset();
    // As the backend sets them from io.KeysDown, so Shift+Tab pressed within
    // one frame still goes backwards.
    io.KeyCtrl = io.KeysDown[GLFW_KEY_LEFT_CONTROL] || io.KeysDown[GLFW_KEY_RIGHT_CONTROL];
    io.KeyShift = io.KeysDown[GLFW_KEY_LEFT_SHIFT] || io.KeysDown[GLFW_KEY_RIGHT_SHIFT];
    io.KeyAlt = io.KeysDown[GLFW_KEY_LEFT_ALT] || io.KeysDown[GLFW_KEY_RIGHT_ALT];
    return held_.any();
}
