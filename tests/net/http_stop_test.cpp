/*
 * Runs two requests in turn on one client against a local server that holds the first answer, then
 * checks both results and the server's request count.
 */
#include <gtest/gtest.h>

#include "core/run_stop.h"
#include "fake_server.h"
#include "held_answer.h"
#include "net/http_client.h"
#include "stop_run.h"

namespace {

// A client given its run's stop request ends the request in flight when the
// stop comes, and starts no request after it.
TEST(HttpClientStop, EndsTheRequestInFlightAndStartsNoOther) {
    FakeServer server;
    auto slow = HeldAnswer::make();
    server.http().Get("/slow", [slow](const httplib::Request&, httplib::Response& res) {
        slow->wait();
        res.set_content("late", "text/plain");
    });
    server.http().Get("/after", [](const httplib::Request&, httplib::Response& res) { res.set_content("x", "text/plain"); });

    // Both start out holding a default response, so if the client is never built, the ASSERT_FALSE
    // checks below still fail.
    std::expected<HttpResponse, std::string> in_flight, after;
    auto outcome = stop_when(
        [&](std::stop_token stop) {
            auto client = http_client(SIGNIN_TIMEOUT, std::move(stop));
            ASSERT_TRUE(client) << client.error();
            in_flight = client->get(server.base() + "/slow");
            after = client->get(server.base() + "/after");
        },
        [&] { return slow->asked(); });
    // Released only after the client is done, so a late answer can't be what ended the first
    // request.
    slow->release();

    EXPECT_TRUE(outcome.reached);
    ASSERT_FALSE(in_flight);
    EXPECT_EQ(in_flight.error(), RUN_STOPPED);
    ASSERT_FALSE(after);
    EXPECT_EQ(after.error(), RUN_STOPPED);
    // The error alone would not show that nothing reached the server.
    EXPECT_EQ(server.count("/after"), 0u);
}

}  // namespace
