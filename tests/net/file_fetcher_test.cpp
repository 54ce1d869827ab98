#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "eventually.h"
#include "fake_server.h"
#include "held_answer.h"
#include "net/file_fetcher.h"
#include "net/web_address.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::seconds;

// A body of `chunks` pieces of 100 bytes, one every `every`; after `stop_after`
// pieces it waits for `hold` (a line that stopped flowing).
void serve_trickle(FakeServer& server, const std::string& path, int chunks, milliseconds every,
                   std::shared_ptr<HeldAnswer> hold = nullptr, int stop_after = -1) {
    server.http().Get(path, [=](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(static_cast<std::size_t>(chunks) * 100, "application/octet-stream",
                                 [=](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                     const int sent = static_cast<int>(offset / 100);
                                     if (sent == stop_after && hold) hold->wait();
                                     std::this_thread::sleep_for(every);
                                     sink.write(std::string(100, 'x').data(), 100);
                                     return true;
                                 });
    });
}

class FileFetcherTest : public testing::Test {
protected:
    HttpClient client_with(seconds total, FileLimits limits) {
        auto built = http_client(total);
        EXPECT_TRUE(built.has_value());
        built->set_file_limits(limits);
        return std::move(*built);
    }
    // The one result of a fetch of `path` into `file`.
    static FileGetResult fetch(HttpClient& client, const std::string& url, const fs::path& file) {
        FileFetcher fetcher(client);
        EXPECT_TRUE(fetcher.start(7, url, file).has_value());
        auto results = fetcher.wait();
        EXPECT_EQ(results.size(), 1u);
        return results.empty() ? FileGetResult{} : results.front();
    }

    FakeServer server{8};  // a held answer and kept-alive connections each hold a thread
    TempDir dir;
};

// The total limit cuts documents but not file bodies; a body that keeps
// flowing completes however long it takes, one that stops fails on the stall limit.
TEST_F(FileFetcherTest, FileBodiesRunOnConnectAndStallLimitsInsteadOfTheTotal) {
    serve_trickle(server, "/slow", 10, milliseconds(250));  // 2.5 s
    // Held far longer than the stall limit needs, so the body never resumes first.
    constexpr seconds STOPPED_FOR{120};
    auto stopped = HeldAnswer::make(STOPPED_FOR);
    serve_trickle(server, "/stopped", 10, milliseconds(0), stopped, 1);
    HttpClient client = client_with(seconds(1), FileLimits{seconds(5), 50, seconds(2)});

    auto document = client.get(server.base() + "/slow");
    ASSERT_FALSE(document);
    EXPECT_EQ(document.error().rfind("Operation timed out after ", 0), 0u) << document.error();

    const FileGetResult slow = fetch(client, server.base() + "/slow", dir.path() / "slow");
    EXPECT_FALSE(slow.failure) << *slow.failure;
    EXPECT_EQ(slow.status, 200);
    EXPECT_EQ(fs::file_size(dir.path() / "slow"), 1000u);

    const auto began = std::chrono::steady_clock::now();
    const FileGetResult stalled = fetch(client, server.base() + "/stopped", dir.path() / "stopped");
    const auto took = std::chrono::steady_clock::now() - began;
    stopped->release();
    ASSERT_TRUE(stalled.failure);
    EXPECT_EQ(stalled.failure->rfind("Operation too slow. Less than 50 bytes/sec transferred the last 2 seconds", 0),
              0u)
        << *stalled.failure;
    // The stall limit ended it, not the server letting go (a hang-guard).
    EXPECT_LT(took, STOPPED_FOR);
    EXPECT_FALSE(fs::exists(dir.path() / "stopped"));
}

// A body that its server leaves waiting while it sends another one from the
// same host is waiting its turn: it fails on the stall limit only once
// nothing more arrives from the host.
TEST_F(FileFetcherTest, BodyLeftWaitingWhileItsHostSendsAnotherStallsOnlyOnceTheHostFallsSilent) {
    auto stopped = HeldAnswer::make(seconds(120));
    serve_trickle(server, "/stopped", 10, milliseconds(0), stopped, 1);
    serve_trickle(server, "/flowing", 40, milliseconds(100));  // 4 s: twice the stall limit's time
    serve_trickle(server, "/first", 1, milliseconds(0));
    HttpClient client = client_with(seconds(1), FileLimits{seconds(5), 50, seconds(2)});
    FileFetcher fetcher(client);
    // Once one answer has come over HTTP/1.1, libcurl opens a connection for
    // each of the two at once instead of waiting for one that might multiplex.
    ASSERT_TRUE(client.get(server.base() + "/first").has_value());
    ASSERT_TRUE(fetcher.start(1, server.base() + "/stopped", dir.path() / "stopped").has_value());
    ASSERT_TRUE(fetcher.start(2, server.base() + "/flowing", dir.path() / "flowing").has_value());
    std::vector<FileGetResult> ended;
    while (ended.size() < 2) {
        auto results = fetcher.wait();
        if (results.empty()) break;
        ended.insert(ended.end(), results.begin(), results.end());
    }
    stopped->release();
    ASSERT_EQ(ended.size(), 2u);
    EXPECT_EQ(ended[0].id, 2u) << "the waiting body ended first: " << ended[0].failure.value_or("");
    EXPECT_FALSE(ended[0].failure);
    EXPECT_EQ(fs::file_size(dir.path() / "flowing"), 4000u);
    EXPECT_EQ(ended[1].id, 1u);
    ASSERT_TRUE(ended[1].failure);
    EXPECT_EQ(ended[1].failure->rfind("Operation too slow. Less than 50 bytes/sec transferred the last 2 seconds", 0),
              0u)
        << *ended[1].failure;
}

// A document fetched while file bodies stream: each caller gets its own results.
TEST_F(FileFetcherTest, RequestsAndFileFetchesOnOneClientKeepTheirOwnResults) {
    auto held = HeldAnswer::make();
    server.http().Get("/held", [held](const httplib::Request&, httplib::Response& res) {
        held->wait();
        res.set_content("file body", "application/octet-stream");
    });
    auto quick_served = std::make_shared<std::atomic<bool>>(false);
    server.http().Get("/quick", [quick_served](const httplib::Request&, httplib::Response& res) {
        res.set_content("quick file", "application/octet-stream");
        *quick_served = true;
    });
    // The document is answered only once both file transfers have reached the
    // server, so they all run while the client waits for it.
    server.http().Get("/doc", [held, quick_served](const httplib::Request&, httplib::Response& res) {
        eventually([&] { return quick_served->load() && held->asked(); });
        res.set_content("{}", "application/json");
    });
    auto client = http_client(seconds(30));
    ASSERT_TRUE(client);
    // Plain HTTP tells only with the answer whether a connection multiplexes:
    // a transfer waiting to share the held one would wait for it.
    HttpConcurrency separate = DEFAULT_CONCURRENCY;
    separate.pipewait = false;
    client->set_concurrency(separate);
    FileFetcher fetcher(*client);
    ASSERT_TRUE(fetcher.start(1, server.base() + "/held", dir.path() / "held"));
    ASSERT_TRUE(fetcher.start(2, server.base() + "/quick", dir.path() / "quick"));
    // Waiting for the document drives the file transfers too: the quick one
    // ends meanwhile, and its result must stay for the fetcher.
    auto document = client->get(server.base() + "/doc");
    ASSERT_TRUE(document) << document.error();
    EXPECT_EQ(document->body, "{}");
    EXPECT_TRUE(held->asked());
    held->release();

    std::set<std::size_t> ended;
    while (ended.size() < 2) {
        const auto results = fetcher.wait();
        ASSERT_FALSE(results.empty());
        for (const auto& result : results) {
            EXPECT_EQ(result.status, 200) << result.id;
            ended.insert(result.id);
        }
    }
    EXPECT_EQ(ended, (std::set<std::size_t>{1, 2}));
    EXPECT_TRUE(fetcher.wait().empty());
}

// Only web addresses are fetched; anything else fails before a transfer starts.
TEST(WebAddress, OnlyHttpsAndInTestBuildsLoopbackHttp) {
    const std::pair<const char*, bool> cases[] = {
        {"https://piston-data.mojang.com/v1/client.jar", true},
        {"HTTPS://example.com/a", true},
        {"http://127.0.0.1:8080/x", true},
        {"http://localhost/x", true},
        {"http://[::1]:99/x", true},
        {"http://example.com/x", false},
        {"http://127.0.0.1@example.com/x", false},
        {"http://127.0.0.1.example.com/x", false},
        {"file:///etc/hostname", false},
        {"ftp://example.com/lib.jar", false},
        {"smb://server/share/lib.jar", false},
        {"scp://host/lib.jar", false},
        {"gopher://host/lib.jar", false},
        {"example.com/lib.jar", false},
        {"", false},
    };
    for (const auto& [url, web] : cases) {
        EXPECT_EQ(is_web_address(url), web) << url;
        if (!web) {
            EXPECT_EQ(refused_address(url), "Adresse abgelehnt: " + std::string(url) +
                                                 " (nur https-Adressen werden geladen)");
        }
    }
}

TEST_F(FileFetcherTest, NonWebAddressesAndRedirectsToThemAreRefusedBeforeAnythingIsRead) {
    server.http().Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("file:///etc/hostname");
    });
    auto client = http_client(seconds(30));
    ASSERT_TRUE(client);
    FileFetcher fetcher(*client);
    auto refused = fetcher.start(1, "file:///etc/hostname", dir.path() / "hostname");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "Adresse abgelehnt: file:///etc/hostname (nur https-Adressen werden geladen)");
    auto document = client->get("ftp://127.0.0.1/doc");
    ASSERT_FALSE(document);
    EXPECT_EQ(document.error(), "Adresse abgelehnt: ftp://127.0.0.1/doc (nur https-Adressen werden geladen)");

    // libcurl refuses the redirect in its own words, which depend on the
    // protocols it was built with (the Windows build knows no "file" at all).
    const FileGetResult redirected = fetch(*client, server.base() + "/to-file", dir.path() / "hostname");
    ASSERT_TRUE(redirected.failure);
    EXPECT_FALSE(redirected.failure->empty());
    EXPECT_FALSE(fs::exists(dir.path() / "hostname"));
}

}  // namespace
