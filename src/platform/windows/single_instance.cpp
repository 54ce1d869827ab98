#include "platform/single_instance.h"

#include <windows.h>

#include "platform/windows/utf16.h"

struct InstanceClaim::Held {
    HANDLE mutex = nullptr;
    ~Held() {
        if (mutex != nullptr) CloseHandle(mutex);
    }
};

// The mutex lives in the session's namespace, which is the user's.
InstanceClaim::InstanceClaim(const std::string& window_title, std::function<void()>) {
    auto held = std::make_unique<Held>();
    held->mutex = CreateMutexW(nullptr, FALSE, L"Local\\KorvaneClient.Launcher");
    if (held->mutex == nullptr) return;
    if (GetLastError() != ERROR_ALREADY_EXISTS) {
        held_ = std::move(held);
        return;
    }
    running_elsewhere_ = true;
    // The window may not be there yet while the other start opens it.
    // GLFW 3.3 registers its windows under the class "GLFW30".
    const HWND window = FindWindowW(L"GLFW30", widen(window_title).c_str());
    if (window == nullptr) return;
    if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
    SetForegroundWindow(window);
}

InstanceClaim::~InstanceClaim() = default;
