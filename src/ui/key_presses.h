#pragma once
#include <bitset>

struct GLFWwindow;

// Key presses that ImGui 1.86 would lose. Its GLFW backend only notes in
// io.KeysDown whether a key is down, and ImGui reads that when a frame
// starts, so a key pressed and released between two frames (a quick press
// while a slow frame is drawn) went unseen. As the backend does for the mouse
// buttons, a key pressed since the last frame reads as down in the next
// frame, and as it really is again in the frame after. GUI thread only.
class KeyPresses {
public:
    // From the window's key callback, after ImGui's backend has taken the event.
    void on_key(int key, int action);
    // After the backend's new frame, before ImGui::NewFrame. True when a key
    // reads as down in this frame only because it was pressed: the next frame
    // must follow soon, or the key would stay down until the next event.
    bool apply(GLFWwindow* window);

private:
    static constexpr int KEYS = 512;  // io.KeysDown, indexed by GLFW key code
    std::bitset<KEYS> pressed_;       // since the last frame
    std::bitset<KEYS> held_;          // read as down in the last frame only because pressed
};
