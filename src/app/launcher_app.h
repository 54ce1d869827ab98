#pragma once
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "app/worker_threads.h"
#include "core/event_queue.h"
#include "core/redraw.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/sign_in_mode.h"
#include "core/update_slot.h"

// The bodies that run on worker threads. The window starts them; they report
// only through the sender (or, for the update check, the slot) and ask for a
// redraw when done. Each gets the stop request the window makes when it
// closes. Real ones come from default_workers(); tests pass their own.
struct Workers {
    std::function<void(SignInMode, EventSender, RedrawHandle, std::stop_token)> sign_in;
    std::function<void(Session, Settings, EventSender, RedrawHandle, std::stop_token)> game;
    std::function<void(std::shared_ptr<UpdateSlot>, RedrawHandle, std::stop_token)> update_check;
    // The credential store: read on the window thread at creation; the delete
    // on sign-out runs on a thread of its own.
    std::function<bool()> has_refresh_token;
    std::function<void()> delete_refresh_token;
};

Workers default_workers();

struct DeviceCodeView {
    std::string link;
    std::string user_code;
};

inline constexpr std::size_t LOG_LINES_KEPT = 200;

// The window's whole state. Only the GUI thread touches it, apart from the
// lock-guarded update slot. Its end asks the worker threads to stop and joins
// them.
struct LauncherApp {
    EventSender event_sender;
    EventReceiver event_receiver;
    Settings settings;
    std::string status = "Nicht angemeldet";
    std::deque<std::string> log_lines;
    std::optional<Session> session;
    std::optional<DeviceCodeView> device_code;
    std::optional<std::string> auth_url;
    std::shared_ptr<UpdateSlot> available_update;
    float progress = 0.0f;
    bool busy = false;
    bool show_details = false;
    bool show_settings = false;
    bool has_stored_token = false;

    RedrawHandle redraw;
    Workers workers;
    // Last, so the threads end before anything above goes.
    WorkerThreads threads;
};

// Creation: queue, load_settings(), one credential-store read, and the update
// check when auto_update is on. The theme is the window's, installed before.
LauncherApp create_launcher_app(RedrawHandle redraw, Workers workers);

// Applies every queued event in order, without waiting.
void drain_events(LauncherApp& app);

void start_sign_in(LauncherApp& app, SignInMode mode);
void start_launch(LauncherApp& app);
// Forgets the session at once; the credential store's delete runs on a worker
// thread, so the window never waits on the store.
void sign_out(LauncherApp& app);
