#include <gtest/gtest.h>

#include <thread>

#include "eventually.h"
#include "fake_server.h"
#include "held_answer.h"
#include "net/file_fetcher.h"
#include "temp_dir.h"

namespace {

// Transfers that are started and never waited for: nothing drives them, so
// nothing is sent and no server needs to answer.
const std::string UNDRIVEN = "http://127.0.0.1:9/undriven";

HttpClient client_of(std::size_t in_flight) {
    auto client = http_client(SIGNIN_TIMEOUT);
    EXPECT_TRUE(client) << client.error();
    client->set_concurrency(HttpConcurrency{.in_flight = in_flight});
    return std::move(*client);
}

TEST(HttpRules, AFetcherKeepsAtMostMaxInFlightTransfers) {
    TempDir dir;
    HttpClient client = client_of(2);
    FileFetcher fetcher(client);
    ASSERT_TRUE(fetcher.start(1, UNDRIVEN, dir.path() / "1"));
    ASSERT_TRUE(fetcher.start(2, UNDRIVEN, dir.path() / "2"));
    EXPECT_DEATH((void)fetcher.start(3, UNDRIVEN, dir.path() / "3"), "at most max_in_flight");
    fetcher.abandon(1);
    EXPECT_TRUE(fetcher.start(3, UNDRIVEN, dir.path() / "3"));
}

TEST(HttpRules, ConcurrencyIsNotChangedWhileATransferRuns) {
    TempDir dir;
    HttpClient client = client_of(2);
    FileFetcher fetcher(client);
    ASSERT_TRUE(fetcher.start(1, UNDRIVEN, dir.path() / "1"));
    EXPECT_DEATH(client.set_concurrency(DEFAULT_CONCURRENCY), "not called while a transfer runs");
    fetcher.abandon(1);
    client.set_concurrency(DEFAULT_CONCURRENCY);
}

// A client may pass from thread to thread, but two threads inside it at once
// end the process: the second request comes while the first thread waits for
// an answer the server holds.
TEST(HttpRules, AClientIsUsedByOneThreadAtATime) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    FakeServer server;
    auto held = HeldAnswer::make();
    server.http().Get("/held", [held](const httplib::Request&, httplib::Response& res) {
        held->wait();
        res.set_content("late", "text/plain");
    });
    server.http().Get("/now", [](const httplib::Request&, httplib::Response& res) { res.set_content("x", "text/plain"); });
    HttpClient client = client_of(2);
    std::thread([&] { EXPECT_TRUE(client.get(server.base() + "/now")); }).join();
    EXPECT_TRUE(client.get(server.base() + "/now"));

    EXPECT_DEATH(
        {
            std::thread waiting([&] { (void)client.get(server.base() + "/held"); });
            (void)eventually([&] { return held->asked(); });
            (void)client.get(server.base() + "/now");
            held->release();
            waiting.join();
        },
        "one thread at a time");
}

}  // namespace
