/*
 * Passes bodies to run_in_worker_frame and compares the events that reach the receiver and the
 * redraws requested. The body has ended when the call returns, so the channel is drained without
 * waiting. A normal run closes with Finished and one redraw however it ended; a stopped run adds
 * neither.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "app/worker_frame.h"
#include "event_record.h"

namespace {

// What a body sends itself, then how it ends, against what the window receives.
TEST(WorkerFrame, EveryEndIsFollowedByFinishedAndOneRedraw) {
    const struct {
        const char* name;
        std::function<RunOutcome()> body;
        std::vector<std::string> events;
    } cases[] = {
        {"success with its event", [] { return RunOutcome{event::Status{"fertig"}}; }, {"Status: fertig", "Finished"}},
        {"success that sent its own", [] { return RunOutcome{std::nullopt}; }, {"Finished"}},
        {"error", [] { return RunOutcome{std::unexpected("kaputt")}; }, {"Error: kaputt", "Finished"}},
        {"exception", []() -> RunOutcome { throw std::runtime_error("geworfen"); }, {"Error: geworfen", "Finished"}},
    };
    for (const auto& c : cases) {
        auto [sender, receiver] = make_event_channel();
        int redraws = 0;
        // The empty braces make a stop token without a source, which can never report a stop
        // request.
        run_in_worker_frame(sender, [&] { ++redraws; }, {}, c.body);
        EXPECT_EQ(describe_all(drain_all(receiver)), c.events) << c.name;
        EXPECT_EQ(redraws, 1) << c.name;
    }
}

// The window is closing: the body's own events stay, its end is not reported.
TEST(WorkerFrame, ARunAskedToStopSendsNothingMore) {
    for (const bool fails : {false, true}) {
        auto [sender, receiver] = make_event_channel();
        std::stop_source stop;
        int redraws = 0;
        run_in_worker_frame(sender, [&] { ++redraws; }, stop.get_token(), [&]() -> RunOutcome {
            sender.send(event::Log{"läuft"});
            // The request comes while the body is running, so the frame has to look at the token
            // after the body ends, on the return path and on the exception path alike.
            stop.request_stop();
            if (fails) throw std::runtime_error("abgebrochen");
            return event::Status{"fertig"};
        });
        EXPECT_EQ(describe_all(drain_all(receiver)), std::vector<std::string>{"Log: läuft"}) << fails;
        EXPECT_EQ(redraws, 0) << fails;
    }
}

}  // namespace
