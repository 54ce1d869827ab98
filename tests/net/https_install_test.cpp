#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <thread>

#include "env_override.h"
#include "event_record.h"
#include "eventually.h"
#include "fake_server.h"
#include "fixtures_game.h"
#include "folder_files.h"
#include "fixtures_java.h"
#include "game/install_and_launch.h"
#include "game/install_game.h"
#include "https_site.h"
#include "plain_install.h"
#include "proxy_variables.h"
#include "shell_script.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The most connections in use at one point of nginx's log, each counted from
// its first logged request to its last.
std::size_t most_open_at_once(const std::vector<HttpsSite::Request>& requests) {
    std::map<long, std::pair<std::size_t, std::size_t>> spans;
    for (std::size_t i = 0; i < requests.size(); ++i) {
        spans.try_emplace(requests[i].connection, i, i).first->second.second = i;
    }
    std::size_t most = 0;
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const auto open = std::ranges::count_if(spans, [i](const auto& entry) {
            return entry.second.first <= i && i <= entry.second.second;
        });
        most = std::max(most, static_cast<std::size_t>(open));
    }
    return most;
}

// A cold install of a fixture with a few hundred files (or, where connections
// end, a real install's couple of thousand) from nginx over TLS, trusting the
// site's test CA beside the embedded roots.
class HttpsInstall : public testing::Test {
protected:
    static constexpr std::size_t ASSET_OBJECTS = 300;
    static constexpr std::size_t MANY_ASSET_OBJECTS = 2400;

    static GameFixtureOptions fixture_options(std::size_t asset_objects) {
        GameFixtureOptions options;
        options.asset_objects = asset_objects;
        options.bulk_libraries = 20;
        return options;
    }

    // The fixture is written under the site's root after `adjust` has had it.
    void serve(const ConnectionLimits& limits = {}, std::size_t asset_objects = ASSET_OBJECTS,
               const std::function<void(GameFixture&)>& adjust = {}) {
        auto started = HttpsSite::start(root.path(), limits);
        ASSERT_TRUE(started.has_value()) << started.error();
        site = std::move(*started);
        auto fixture = build_game_fixture(site->base(), fixture_options(asset_objects));
        if (adjust) adjust(fixture);
        fixture.write_to(root.path());
    }

    // The events of a cold install into a fresh folder; the install must
    // succeed. `files`, when given, gets the installed files.
    std::vector<std::string> install(const HttpConcurrency& concurrency,
                                     std::map<fs::path, std::string>* files = nullptr) {
        EnvOverride trust("KORVANE_TEST_CA_FILE", site->ca_file().c_str());
        TempDir game;
        auto client = http_client(INSTALL_TIMEOUT);
        EXPECT_TRUE(client.has_value());
        client->set_concurrency(concurrency);
        auto [sender, receiver] = make_event_channel();
        auto installed = install_game(*client, fake_service_targets(site->base(), game.path() / ".minecraft"), sender);
        EXPECT_TRUE(installed.has_value()) << installed.error();
        if (files != nullptr) *files = folder_files(game.path());
        return describe_all(drain_all(receiver));
    }

    // The events of the same install from the plain-HTTP fake.
    static std::vector<std::string> events_over_plain_http(std::size_t asset_objects = ASSET_OBJECTS) {
        return plain_install_events(fixture_options(asset_objects));
    }

    static HttpConcurrency kept_to_http11() {
        HttpConcurrency http11 = DEFAULT_CONCURRENCY;
        http11.http2 = false;
        http11.in_flight = 8;
        return http11;
    }

    TempDir root;
    std::unique_ptr<HttpsSite> site;
};

// The client and the site settle on TLS 1.3, as with the file hosts the launcher meets.
TEST_F(HttpsInstall, DefaultClientMultiplexesTheFilesOverHttp2OnOneConnection) {
    serve();
    ASSERT_TRUE(site);
    EXPECT_EQ(install(DEFAULT_CONCURRENCY), events_over_plain_http());

    const auto requests = site->requests(0);
    ASSERT_GT(requests.size(), ASSET_OBJECTS);
    for (const auto& request : requests) {
        EXPECT_EQ(request.protocol, "HTTP/2.0") << request.path;
        EXPECT_EQ(request.tls, "TLSv1.3") << request.path;
        EXPECT_EQ(request.status, 200) << request.path;
    }
    // Every transfer in flight was a stream on the one connection to the host.
    EXPECT_EQ(distinct_connections(requests), 1u);
}

TEST_F(HttpsInstall, ClientKeptToHttp11OpensUpToAConnectionPerTransferInFlight) {
    serve();
    ASSERT_TRUE(site);
    install(kept_to_http11());

    const auto requests = site->requests(0);
    ASSERT_GT(requests.size(), ASSET_OBJECTS);
    EXPECT_TRUE(std::ranges::all_of(requests, [](const auto& request) { return request.protocol == "HTTP/1.1"; }));
    // Transfers go side by side, one per connection; a connection whose transfer
    // ended before the next began is reused, so fewer than the limit may open.
    const auto connections = distinct_connections(requests);
    EXPECT_GT(connections, 1u);
    EXPECT_LE(connections, kept_to_http11().in_flight);
}

// A server that ends every connection after 100 requests (Apache's default):
// GOAWAY on HTTP/2 with streams above its last id unprocessed, "Connection:
// close" on HTTP/1.1. The streams it never processed go again on a new
// connection, and the install ends as it does on a server that never closes.
// Over HTTP/2 each GOAWAY is followed by one new connection that every waiting
// transfer shares, so only the last connection serves fewer than 100 requests
// (one more is allowed); HTTP/1.1 keeps its connections side by side.
TEST_F(HttpsInstall, ServerEndingEachConnectionAfter100RequestsInstallsOnOneNewConnectionAtATime) {
    serve(ConnectionLimits{.requests = 100}, MANY_ASSET_OBJECTS);
    ASSERT_TRUE(site);
    const auto expected = events_over_plain_http(MANY_ASSET_OBJECTS);
    const std::pair<const char*, HttpConcurrency> clients[] = {{"HTTP/2.0", DEFAULT_CONCURRENCY},
                                                               {"HTTP/1.1", kept_to_http11()}};
    std::uintmax_t from = 0;
    for (const auto& [protocol, concurrency] : clients) {
        EXPECT_EQ(install(concurrency), expected) << protocol;
        const auto requests = site->requests(from, &from);
        ASSERT_GT(requests.size(), MANY_ASSET_OBJECTS) << protocol;
        EXPECT_TRUE(std::ranges::all_of(requests, [&](const auto& r) { return r.protocol == protocol; })) << protocol;
        EXPECT_TRUE(std::ranges::all_of(requests, [](const auto& r) { return r.connection_request <= 100; }));
        const auto connections = distinct_connections(requests);
        EXPECT_GE(connections, requests.size() / 100) << protocol;
        if (concurrency.http2) {
            EXPECT_LE(connections, (requests.size() + 99) / 100 + 1);
        } else {
            EXPECT_GT(most_open_at_once(requests), 1u);
        }
    }
}

// On a libcurl outside the versions the client's tuning was verified on, the
// client runs on documented behaviour alone: no gate, no spare connection, no
// connection set up ahead. Against a server that ends each connection after
// 100 requests it installs what the tuned client installs from the same
// files, whatever connections it takes.
TEST_F(HttpsInstall, ClientOnAnUnverifiedLibcurlTurnsItsTuningOffAndStillInstallsEveryFile) {
    serve(ConnectionLimits{.requests = 100}, MANY_ASSET_OBJECTS);
    ASSERT_TRUE(site);
    const auto expected = events_over_plain_http(MANY_ASSET_OBJECTS);
    std::map<fs::path, std::string> expected_files;
    EXPECT_EQ(install(DEFAULT_CONCURRENCY, &expected_files), expected);
    ASSERT_GT(expected_files.size(), MANY_ASSET_OBJECTS);
    const std::pair<const char*, unsigned> versions[] = {{"9.0.0", 0x090000}, {"7.80.0", 0x075000}};
    for (const auto& [version, number] : versions) {
        EnvOverride told("KORVANE_TEST_CURL_VERSION", version);
        auto client = http_client(INSTALL_TIMEOUT);
        ASSERT_TRUE(client);
        const CurlTuning& tuning = client->tuning();
        EXPECT_EQ(tuning.version, number) << version;
        EXPECT_FALSE(tuning.gate || tuning.spare_connection || tuning.connect_ahead) << version;

        std::map<fs::path, std::string> files;
        EXPECT_EQ(install(DEFAULT_CONCURRENCY, &files), expected) << version;
        EXPECT_TRUE(files == expected_files) << version << ": " << files.size() << " files installed, "
                                             << expected_files.size() << " expected";
    }
    const auto requests = site->requests(0);
    EXPECT_TRUE(std::ranges::all_of(requests, [](const auto& r) { return r.protocol == "HTTP/2.0"; }));
}

// A run sets up its first connection while Java answers, and asks for nothing
// before Java has passed: with no Java at all, the server sees no request.
TEST_F(HttpsInstall, RunConnectsWhileJavaAnswersAndAsksForNothingBeforeJavaHasPassed) {
    serve();
    ASSERT_TRUE(site);
    EnvOverride trust("KORVANE_TEST_CA_FILE", site->ca_file().c_str());
    // The proxy variables decide (the site goes direct), so the system's setting is never asked.
    ProxyVariablesCleared cleared;
    EnvOverride proxy("https_proxy", "http://127.0.0.1:9");
    EnvOverride direct("no_proxy", "127.0.0.1");
    TempDir folder;
    const auto targets = fake_service_targets(site->base(), folder.path() / ".minecraft");
    const auto run = [&](const fs::path& java) {
        auto [sender, receiver] = make_event_channel();
        return install_and_launch(Session{"uuid-1", "Steve", "secret-token"},
                                  Settings{.ram_gb = 1, .java_path = java.string()}, sender, {}, targets);
    };

    const auto without_java = run(folder.path() / "no-java");
    ASSERT_FALSE(without_java);
    EXPECT_TRUE(without_java.error().starts_with("Java wurde nicht gefunden")) << without_java.error();
    EXPECT_TRUE(site->requests(0).empty());

    // A Java that answers only once the test has looked at the server.
    const fs::path answer = folder.path() / "answer";
    const fs::path java = write_shell_script(folder.path(), "java",
                                             "while [ ! -e '" + answer.string() + "' ]; do sleep 0.01; done\nexec '" +
                                                 java25_wrapper().string() + "' \"$@\"");
    std::thread running([&] { run(java); });
    const bool connected = eventually([&] { return site->open_connections() == 1; });
    const bool asked_early = !site->requests(0).empty();
    std::ofstream{answer};
    running.join();
    EXPECT_TRUE(connected);
    EXPECT_FALSE(asked_early);
    const auto requests = site->requests(0);
    EXPECT_GT(requests.size(), ASSET_OBJECTS);
    EXPECT_EQ(distinct_connections(requests), 1u);
}

// A server that drops connections idle for 200 ms, and an install that leaves
// all of them idle at a point the test chooses: the asset index comes from a
// second server, which holds its answer until nginx has closed every
// connection. The files after it must go on new connections, and the install
// ends as it does on a server that never closes.
TEST_F(HttpsInstall, ServerDroppingIdleConnectionsStillInstalls) {
    FakeServer index_host;
    std::string asset_index;
    serve(ConnectionLimits{.idle = "200ms"}, ASSET_OBJECTS, [&](GameFixture& fixture) {
        asset_index = fixture.asset_index.dump();
        fixture.version["assetIndex"]["url"] = index_host.base() + FIXTURE_ASSET_INDEX_PATH;
    });
    ASSERT_TRUE(site);
    std::atomic<bool> all_closed = false;
    std::atomic<std::uintmax_t> log_at_release = 0;
    index_host.http().Get(FIXTURE_ASSET_INDEX_PATH, [&](const httplib::Request&, httplib::Response& response) {
        all_closed = eventually([&] { return site->open_connections() == 0; });
        std::uintmax_t log_size = 0;
        site->requests(0, &log_size);
        log_at_release = log_size;
        response.set_content(asset_index, "application/json");
    });

    const auto expected = events_over_plain_http();
    std::uintmax_t from = 0;
    for (const auto& concurrency : {DEFAULT_CONCURRENCY, kept_to_http11()}) {
        const char* protocol = concurrency.http2 ? "HTTP/2" : "HTTP/1.1";
        EXPECT_EQ(install(concurrency), expected) << protocol;
        ASSERT_TRUE(all_closed) << protocol << ": nginx kept a connection open while the asset index was held";
        const auto all = site->requests(from, &from);
        const auto after = site->requests(log_at_release);
        ASSERT_LT(after.size(), all.size()) << protocol;
        ASSERT_GE(after.size(), ASSET_OBJECTS) << protocol;
        std::set<long> before_release;
        for (std::size_t i = 0; i < all.size() - after.size(); ++i) before_release.insert(all[i].connection);
        for (const auto& request : after) {
            EXPECT_FALSE(before_release.contains(request.connection))
                << protocol << ": " << request.path << " went on a connection the server had closed";
        }
    }
}

TEST(HttpsTrust, TestCaIsTrustedOnlyWhenNamed) {
    TempDir root;
    auto site = HttpsSite::start(root.path());
    ASSERT_TRUE(site.has_value()) << site.error();
    std::ofstream(root.path() / "doc") << "hello";
    const std::string url = (*site)->base() + "/doc";

    auto untrusting = http_client(SIGNIN_TIMEOUT);
    auto refused = untrusting->get(url);
    ASSERT_FALSE(refused.has_value());
    EXPECT_NE(refused.error().find("certificate"), std::string::npos) << refused.error();

    EnvOverride trust("KORVANE_TEST_CA_FILE", (*site)->ca_file().c_str());
    auto trusting = http_client(SIGNIN_TIMEOUT);
    auto answer = trusting->get(url);
    ASSERT_TRUE(answer.has_value()) << answer.error();
    EXPECT_EQ(answer->body, "hello");
}

}  // namespace
