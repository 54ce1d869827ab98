#include "ui/window.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>

#include "app/launcher_app.h"
#include "core/version.h"
#include "platform/single_instance.h"
#include "ui/frame.h"
#include "ui/native_window.h"
#ifdef KORVANE_TEST_HOOKS
#include "ui/test_probe.h"
#endif

namespace {

// Frames drawn right after each wake-up without waiting: ImGui sees a click's
// release, and hover changes settle, only in the frame after the event.
constexpr int SETTLE_FRAMES = 2;

// A later start's ask to come to the front: made on the claim's thread, which
// wakes the loop once the window is there; taken by the loop.
struct FrontRequest {
    std::atomic<bool> asked{false};
    std::mutex mutex;
    RedrawHandle wake;

    void ask() {
        asked = true;
        std::lock_guard lock(mutex);
        if (wake) wake();
    }
    void wake_with(RedrawHandle handle) {
        std::lock_guard lock(mutex);
        wake = std::move(handle);
    }
};

void run_frames(const NativeWindow& window, LauncherApp& app, FrontRequest& front) {
#ifdef KORVANE_TEST_HOOKS
    TestProbe probe;
#endif
    std::optional<std::chrono::milliseconds> wait_limit;
    int settle_frames = SETTLE_FRAMES;
    for (;;) {
        if (settle_frames > 0) {
            --settle_frames;
            window.wait(std::chrono::milliseconds(0));
        } else {
            window.wait(wait_limit);
            settle_frames = SETTLE_FRAMES;
        }
        // The close came with these events: no frame after it.
        if (window.should_close()) break;
        if (front.asked.exchange(false)) window.come_to_front();
        window.begin_frame();
        wait_limit = update_frame(app);
        window.render();
        window.present();
#ifdef KORVANE_TEST_HOOKS
        window.wait_until_shown();
        probe.write_frame(app);
#endif
        // A press and its release taken in one poll: ImGui saw the button
        // down and sees the release, and so the click, only in another frame.
        if (window.release_unseen()) settle_frames = std::max(settle_frames, 1);
    }
#ifdef KORVANE_TEST_HOOKS
    probe.write_closed();
#endif
}

}  // namespace

int run_window() {
    // Declared first, so it outlasts the claim whose thread asks it.
    FrontRequest front;
    const InstanceClaim claim(std::string(WINDOW_TITLE), [&front] { front.ask(); });
    if (claim.running_elsewhere()) return 0;
    auto window = open_native_window();
    if (!window) {
        std::fprintf(stderr, "Error: %s\n", window.error().c_str());
        return 1;
    }
    {
        front.wake_with(window->redraw_handle());
        LauncherApp app = create_launcher_app(window->redraw_handle(), default_workers(), default_token_store());
        run_frames(*window, app, front);
        window->hide();
    }  // the record's end asks its worker threads to stop and joins them
    return 0;  // the window's end closes the redraw hook before GLFW goes
}
