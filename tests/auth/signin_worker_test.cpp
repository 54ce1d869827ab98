#include <gtest/gtest.h>

#include <atomic>

#include "auth/signin_worker.h"
#include "auth/stored_token.h"
#include "browser_script.h"
#include "env_override.h"
#include "signin_fakes.h"
#include "temp_dir.h"

namespace {

class SignInWorker : public ::testing::Test {
protected:
    EnvOverride live_mode{"KORVANE_MS_MODE", nullptr};
    EnvOverride default_client{"KORVANE_MS_CLIENT_ID", nullptr};
    TempDir folder;
    FakeServer server;
    std::pair<EventSender, EventReceiver> channel = make_event_channel();
    std::atomic<int> redraws{0};

    void SetUp() override { delete_refresh_token(); }
    void TearDown() override { delete_refresh_token(); }

    // Runs the worker on its own thread, as the window does, and returns what
    // it sent once it has ended.
    std::vector<WorkerEvent> run(SignInMode mode) {
        std::thread worker(
            [this, mode, sender = channel.first] { signin_worker(mode, sender, [this] { ++redraws; }, fake_endpoints(server)); });
        worker.join();
        return drain(channel.second);
    }
};

// The last two events of a run: its outcome, then Finished.
void expect_outcome_then_finished(const std::vector<WorkerEvent>& events) {
    ASSERT_GE(events.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<event::Finished>(events.back()));
    std::size_t outcomes = 0;
    for (const auto& e : events)
        outcomes += std::holds_alternative<event::SignedIn>(e) || std::holds_alternative<event::Error>(e);
    EXPECT_EQ(outcomes, 1u);
}

TEST_F(SignInWorker, RefreshWithoutStoredTokenFailsWithoutRequests) {
    auto events = run(SignInMode::Refresh);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(std::get<event::Error>(events[0]).text, "Kein gespeichertes Token vorhanden.");
    EXPECT_TRUE(std::holds_alternative<event::Finished>(events[1]));
    EXPECT_EQ(redraws, 1);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(SignInWorker, DeviceCodeRunPollsOnTheRealClockAndSignsIn) {
    BrowserScript browser(folder.path(), "");
    serve_in_turn(server, "/devicecode", {{200, R"({"device_code":"d","user_code":"AB","interval":1})"}});
    serve_in_turn(server, "/token", {{200, R"({"access_token":"ms-access","refresh_token":"r"})"}});
    serve_chain(server);
    auto events = run(SignInMode::DeviceCode);
    expect_outcome_then_finished(events);
    EXPECT_TRUE(std::holds_alternative<event::DeviceCode>(events.front()));
    EXPECT_EQ(std::get<event::SignedIn>(events[events.size() - 2]).session, STEVE);
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(load_refresh_token(), "r");
}

TEST_F(SignInWorker, BrowserRunReportsTheFlowsFailure) {
#ifdef _WIN32
    GTEST_SKIP() << "the browser stand-in works through $BROWSER, which the Windows opener does not use";
#endif
    BrowserScript browser(folder.path(),
                          "localhost_request $'GET /?error=access_denied HTTP/1.1\\r\\n\\r\\n' page");
    auto events = run(SignInMode::Browser);
    expect_outcome_then_finished(events);
    EXPECT_EQ(std::get<event::Error>(events[events.size() - 2]).text, "Anmeldung abgebrochen: access_denied");
    EXPECT_EQ(redraws, 1);
    EXPECT_TRUE(browser.wait_until_done());
}

TEST_F(SignInWorker, RefreshRunSignsInFromTheStoredToken) {
    store_refresh_token("stored");
    serve_in_turn(server, "/token", {{200, R"({"access_token":"ms-access"})"}});
    serve_chain(server);
    auto events = run(SignInMode::Refresh);
    expect_outcome_then_finished(events);
    EXPECT_EQ(std::get<event::SignedIn>(events[events.size() - 2]).session, STEVE);
    EXPECT_EQ(status_texts(events).front(), "Sitzung wird erneuert …");
}

}  // namespace
