/*
 * Drives the launcher's window record through its public functions, with fake workers and a fake
 * token store in place of the real ones. A test saves settings first, because creating the record
 * reads them and decides from them whether an update check starts. Started workers send events
 * into the queue, and the record's fields change when the test drains that queue on its own
 * thread. Recorder carries what the workers were given back to the test through promises and
 * atomics. Waiting on a promise before draining is what makes the results repeatable.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>

#include "app/launcher_app.h"
#include "app/settings_store.h"
#include "core/run_stop.h"
#include "env_override.h"
#include "eventually.h"
#include "temp_dir.h"

namespace {

using namespace std::chrono_literals;

// Records what the window handed to its workers; the fake workers run on their
// own threads exactly like the real ones and report through the queue.
struct Recorder {
    // A promise takes one value: a second run of the fake sign-in on the same Recorder would make
    // set_value throw std::future_error. A test therefore lets it run at most once, and the same
    // holds for game_inputs.
    std::promise<SignInMode> sign_in_mode;
    std::promise<std::pair<Session, Settings>> game_inputs;
    // Atomic because worker threads count up while the test thread reads.
    std::atomic<int> update_checks{0};
    std::atomic<int> deletes{0};
    // A plain bool without locking, so a test sets it before the app exists and leaves it alone
    // afterwards.
    bool stored_token = false;
};

// The lambdas keep a reference to rec, so the Recorder has to outlive every thread the app starts
// with them. In the fixture it does, since the app is a local of the test body.
Workers fake_workers(Recorder& rec) {
    return Workers{
        .sign_in = [&rec](SignInMode mode, EventSender sender, RedrawHandle redraw, std::stop_token) {
            sender.send(event::Status{"Xbox-Live-Anmeldung …"});
            sender.send(event::SignedIn{Session{"id-1", "Steve", "token"}});
            sender.send(event::Finished{});
            redraw();
            // Set last on purpose: once the test's get() returns, all three events are already
            // queued, so a single drain sees Finished too. Set earlier, the drain could run too
            // soon and leave busy true.
            rec.sign_in_mode.set_value(mode);
        },
        .game = [&rec](Session session, Settings settings, EventSender sender, RedrawHandle redraw, std::stop_token) {
            sender.send(event::GameStarted{});
            sender.send(event::Finished{});
            redraw();
            // Comes after the events for the same reason as in sign_in: a test that has the inputs
            // can drain at once and find the run finished.
            rec.game_inputs.set_value({session, settings});
        },
        .update_check = [&rec](std::shared_ptr<UpdateSlot> slot, RedrawHandle, std::stop_token) {
            // The slot is the one result that bypasses the event queue; the version is stored
            // before the count goes up, so a reader who sees the count also finds the version.
            slot->store("0.3.0");
            ++rec.update_checks;
        },
        .installation_check = nullptr,  // no test here lets a check run
    };
}

TokenStore fake_token_store(Recorder& rec) {
    return TokenStore{
        .has_refresh_token = [&rec] { return rec.stored_token; },
        .delete_refresh_token = [&rec] { ++rec.deletes; },
    };
}

// Members are destroyed after the test body's locals, so rec and redraws are still there while an
// app made by make_app joins its threads. Keep the app a local of the test, not a member declared
// ahead of them.
class LauncherAppTest : public ::testing::Test {
protected:
    LauncherApp make_app() {
        return create_launcher_app([this] { ++redraws; }, fake_workers(rec), fake_token_store(rec));
    }

    TempDir config;
    // Declared after config because its initializer reads config.path(); members are built in
    // declaration order.
    EnvOverride config_home{"XDG_CONFIG_HOME", config.path().string().c_str()};
    Recorder rec;
    std::atomic<int> redraws{0};
};

TEST_F(LauncherAppTest, CreationLoadsSettingsReadsTokenAndChecksForUpdates) {
    save_settings(Settings{10, "/opt/jdk/bin/java", true, true});
    rec.stored_token = true;
    // Shared ownership lets the slot outlive the record, so it can be read after the block has
    // joined the threads.
    std::shared_ptr<UpdateSlot> slot;
    {
        LauncherApp app = make_app();
        EXPECT_EQ(app.settings, (Settings{10, "/opt/jdk/bin/java", true, true}));
        EXPECT_TRUE(app.has_stored_token);
        EXPECT_EQ(app.status, StatusLine{"Nicht angemeldet"});
        EXPECT_FALSE(app.busy);
        EXPECT_FALSE(app.session.has_value());
        slot = app.available_update;
    }  // the record's end joins the threads it started, so a started check has run
    EXPECT_EQ(rec.update_checks, 1);
    EXPECT_EQ(slot->load(), "0.3.0");
}

TEST_F(LauncherAppTest, NoUpdateCheckWhenSwitchedOff) {
    // The third value is auto_update. It is false here, and creation reads it once.
    save_settings(Settings{4, "", false, false});
    std::shared_ptr<UpdateSlot> slot;
    {
        LauncherApp app = make_app();
        app.settings.auto_update = true;  // ticking it later changes nothing for this run
        EXPECT_FALSE(app.has_stored_token);
        slot = app.available_update;
    }  // the record's end joins the threads it started: a check would have been asked by now
    EXPECT_EQ(rec.update_checks, 0);
    EXPECT_FALSE(slot->load().has_value());
}

TEST_F(LauncherAppTest, DrainAppliesEveryVariantInOrder) {
    save_settings(Settings{4, "", false, false});
    LauncherApp app = make_app();
    EventSender s = app.event_sender;
    // Progress is clamped to 0..1: -0.5 becomes 0 and 1.7 becomes 1. Each value gets its own
    // drain, because the field keeps the latest one and a shared drain would hide the first.
    s.send(event::Progress{-0.5f});
    drain_events(app);
    EXPECT_EQ(app.progress, 0.0f);
    s.send(event::Progress{1.7f});
    drain_events(app);
    EXPECT_EQ(app.progress, 1.0f);

    // A device code event fills two places: link and code go to device_code, its message becomes
    // the status text.
    s.send(event::DeviceCode{"https://link?otc=AB", "AB", "Ein Browser-Fenster wurde geöffnet — melde dich dort mit Microsoft an."});
    s.send(event::AuthUrl{"https://auth"});
    drain_events(app);
    ASSERT_TRUE(app.device_code.has_value());
    EXPECT_EQ(app.device_code->link, "https://link?otc=AB");
    EXPECT_EQ(app.device_code->user_code, "AB");
    EXPECT_EQ(app.status.text, "Ein Browser-Fenster wurde geöffnet — melde dich dort mit Microsoft an.");
    EXPECT_EQ(app.auth_url, "https://auth");

    // An error opens the details and withdraws both sign-in offers, the code and the address, so
    // neither stays on show after a failed attempt.
    s.send(event::Error{"token: abgelehnt"});
    drain_events(app);
    EXPECT_EQ(app.status, (StatusLine{"Fehler: token: abgelehnt", StatusKind::Error}));
    EXPECT_TRUE(app.show_details);
    EXPECT_FALSE(app.device_code.has_value());
    EXPECT_FALSE(app.auth_url.has_value());

    // Set by hand, as no worker runs in this test. SignedIn must turn has_stored_token on although
    // the fake store reported none at creation, and must drop the address sent just before it.
    app.busy = true;
    s.send(event::AuthUrl{"https://auth"});
    s.send(event::SignedIn{Session{"u", "Alex", "t"}});
    s.send(event::GameStarted{});
    drain_events(app);
    EXPECT_EQ(app.session, (Session{"u", "Alex", "t"}));
    EXPECT_TRUE(app.has_stored_token);
    EXPECT_FALSE(app.auth_url.has_value());
    EXPECT_EQ(app.status, StatusLine{"Minecraft läuft — viel Spaß! 🎮"});  // no longer an error
    EXPECT_TRUE(app.busy);  // only Finished clears it

    // Finished is the full reset: progress goes from 0.4 back to 0 and the address sent in the
    // same batch is cleared along with busy.
    s.send(event::Progress{0.4f});
    s.send(event::AuthUrl{"https://again"});
    s.send(event::Finished{});
    drain_events(app);
    EXPECT_FALSE(app.busy);
    EXPECT_EQ(app.progress, 0.0f);
    EXPECT_FALSE(app.auth_url.has_value());
}

TEST_F(LauncherAppTest, LogKeepsTheLastTwoHundredLines) {
    save_settings(Settings{4, "", false, false});
    LauncherApp app = make_app();
    // All 250 lines wait in the queue for one drain. The oldest 50, numbers 0 to 49, fall out,
    // which leaves 50 to 249.
    for (int i = 0; i < 250; ++i) app.event_sender.send(event::Log{"line " + std::to_string(i)});
    drain_events(app);
    ASSERT_EQ(app.log_lines.size(), 200u);
    EXPECT_EQ(app.log_lines.front(), "line 50");
    EXPECT_EQ(app.log_lines.back(), "line 249");
}

TEST_F(LauncherAppTest, SignInRunsOnceAtATimeAndReportsThroughTheQueue) {
    save_settings(Settings{4, "", false, false});
    LauncherApp app = make_app();
    // A code left from an earlier attempt; starting a new sign-in has to clear it.
    app.device_code = DeviceCodeView{"l", "c"};
    start_sign_in(app, SignInMode::Refresh);
    EXPECT_TRUE(app.busy);
    EXPECT_EQ(app.status.text, "Automatische Anmeldung …");
    EXPECT_FALSE(app.device_code.has_value());
    // Waits for the worker to end its report. Its events are queued now, but busy and the status
    // stay as they were until the drain below.
    EXPECT_EQ(rec.sign_in_mode.get_future().get(), SignInMode::Refresh);

    start_sign_in(app, SignInMode::Browser);  // still busy until Finished is drained
    EXPECT_EQ(app.status.text, "Automatische Anmeldung …");
    start_launch(app);  // no session yet in the record
    EXPECT_EQ(app.status.text, "Automatische Anmeldung …");

    drain_events(app);
    EXPECT_FALSE(app.busy);
    // The worker's own Status text was applied first and then replaced by SignedIn, since events
    // are applied in the order sent.
    EXPECT_EQ(app.status.text, "Angemeldet als Steve");
    EXPECT_GE(redraws, 1);
}

TEST_F(LauncherAppTest, LaunchGetsCopiesAndRefusesWithoutSessionOrWhileBusy) {
    save_settings(Settings{4, "", false, false});
    LauncherApp app = make_app();
    // Without a session the launch is refused silently: busy stays false and the status keeps its
    // starting text.
    start_launch(app);
    EXPECT_FALSE(app.busy);
    EXPECT_EQ(app.status.text, "Nicht angemeldet");

    app.session = Session{"u", "Alex", "t"};
    app.settings = Settings{12, "/j", false, true};
    app.log_lines.push_back("kept");
    start_launch(app);
    EXPECT_TRUE(app.busy);
    EXPECT_EQ(app.status.text, "Spielstart wird vorbereitet …");
    app.settings.ram_gb = 2;  // later changes do not reach the run
    // Besides fetching the inputs, get() waits until the fake game has queued its events, so the
    // drain below sees the whole run.
    auto [session, settings] = rec.game_inputs.get_future().get();
    EXPECT_EQ(session, (Session{"u", "Alex", "t"}));
    EXPECT_EQ(settings, (Settings{12, "/j", false, true}));
    drain_events(app);
    EXPECT_EQ(app.status.text, "Minecraft läuft — viel Spaß! 🎮");
    EXPECT_FALSE(app.busy);
    EXPECT_EQ(app.log_lines.front(), "kept");
}

TEST_F(LauncherAppTest, SignOutForgetsEverythingEvenWhileBusy) {
    save_settings(Settings{4, "", false, false});
    rec.stored_token = true;
    LauncherApp app = make_app();
    app.session = Session{"u", "Alex", "t"};
    app.device_code = DeviceCodeView{"l", "c"};
    app.auth_url = "https://auth";
    // Stands for another run in progress. Signing out is still allowed then, but leaves busy
    // alone, because that run's Finished has to clear it.
    app.busy = true;
    sign_out(app);
    // The deletion runs on a worker, so the count is polled instead of read once.
    EXPECT_TRUE(eventually([&] { return rec.deletes == 1; }));
    EXPECT_FALSE(app.session.has_value());
    EXPECT_FALSE(app.has_stored_token);
    EXPECT_FALSE(app.device_code.has_value());
    EXPECT_FALSE(app.auth_url.has_value());
    EXPECT_EQ(app.status.text, "Abgemeldet.");
    EXPECT_TRUE(app.busy);
}

TEST_F(LauncherAppTest, SignOutLeavesTheCredentialStoreToAWorker) {
    save_settings(Settings{4, "", false, false});
    std::promise<void> store_answers;
    // A std::future can't be copied; the shared one can be captured by value in the callback.
    std::shared_future<void> answered = store_answers.get_future().share();
    std::atomic<int> deletes{0};
    TokenStore store = fake_token_store(rec);
    store.delete_refresh_token = [&deletes, answered] {
        // The limit keeps a failure from hanging the test: if sign_out ran this on the window
        // thread, it would return after 10 s with deletes at 1, and the check for 0 would fail.
        answered.wait_for(10s);  // a store that is slow to answer
        ++deletes;
    };
    LauncherApp app = create_launcher_app([] {}, fake_workers(rec), std::move(store));
    app.session = Session{"u", "Alex", "t"};
    sign_out(app);
    EXPECT_EQ(deletes, 0) << "the window waited for the store";
    EXPECT_EQ(app.status.text, "Abgemeldet.");
    EXPECT_FALSE(app.session.has_value());
    store_answers.set_value();
    EXPECT_TRUE(eventually([&] { return deletes == 1; }));
}

// Closing the window ends the record: every worker still running is asked to
// stop and joined, and the record's end waits for nothing else.
TEST_F(LauncherAppTest, ItsEndStopsAndJoinsEveryWorker) {
    save_settings(Settings{4, "", true, false});
    std::atomic<int> stopped{0};
    // Counts a worker only if its wait was cut short by the stop request. One that slept the full
    // 60 s would not count.
    auto until_stopped = [&stopped](const std::stop_token& stop) {
        if (!sleep_unless_stopped(std::chrono::seconds(60), stop)) ++stopped;
    };
    Workers workers = fake_workers(rec);
    workers.sign_in = [&](SignInMode, EventSender, RedrawHandle, std::stop_token stop) { until_stopped(stop); };
    workers.update_check = [&](std::shared_ptr<UpdateSlot>, RedrawHandle, std::stop_token stop) { until_stopped(stop); };
    {
        LauncherApp app = create_launcher_app([] {}, std::move(workers), fake_token_store(rec));
        start_sign_in(app, SignInMode::DeviceCode);
        EXPECT_TRUE(app.busy);
        EXPECT_EQ(stopped, 0);
    }
    // Two workers: the sign-in started by hand and the update check that auto_update started at
    // creation. Reading the count right after the block is sound because the record's end has
    // joined both.
    EXPECT_EQ(stopped, 2);
}

// The record's functions check that they run on the window thread, the one
// that made it; a worker touching it ends the process in a test build. So do
// the record's worker threads.
TEST_F(LauncherAppTest, UseFromAnotherThreadBreaksTheWindowThreadRule) {
    // This style starts the test binary afresh for each death check instead of only forking, which
    // matters because the app may already have threads running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    LauncherApp app = make_app();
    // The same call on the owning thread passes first, so the deaths below come from the thread
    // and not from the call itself.
    drain_events(app);
    const std::pair<const char*, std::function<void()>> uses[] = {
        {"drain_events", [&] { drain_events(app); }},
        {"start_sign_in", [&] { start_sign_in(app, SignInMode::DeviceCode); }},
        {"start_launch", [&] { start_launch(app); }},
        {"start_installation_check", [&] { start_installation_check(app); }},
        {"sign_out", [&] { sign_out(app); }},
    };
    for (const auto& [name, use] : uses) {
        // Names the failing use in the output, since every round shares the same expected text.
        SCOPED_TRACE(name);
        EXPECT_DEATH(std::thread(use).join(), "LauncherApp is used on the window thread only");
    }
    EXPECT_DEATH(std::thread([&] { app.threads.start([](std::stop_token) {}); }).join(),
                 "WorkerThreads is used on the window thread only");
    EXPECT_DEATH(std::thread([&] { app.threads.request_stop(); }).join(),
                 "WorkerThreads is used on the window thread only");
}

}  // namespace
