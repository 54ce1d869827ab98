#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>

#include "env_override.h"
#include "event_record.h"
#include "fixtures_game.h"
#include "folder_files.h"
#include "game/install_game.h"
#include "game_fake_services.h"
#include "plain_install.h"
#include "site_log.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> paths_of(const std::map<fs::path, std::string>& files) {
    std::vector<fs::path> paths;
    for (const auto& [path, bytes] : files) paths.push_back(path);
    return paths;
}

// Installs under Wine from the nginx of tests/support/https_site.sh, which
// CTest runs beside Wine: in the folder named by KORVANE_HTTPS_SITE a site
// that keeps its connections, and beside it in "https-site-ending" one that
// ends each connection after 100 requests. The test trusts the sites' test CA
// beside the embedded roots and reaches them as localhost
// (SCHANNEL_MATCHES_ONLY_DNS_NAMES in net/curl_facts.h).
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

    static fs::path keeping_site() {
        const char* named = std::getenv("KORVANE_HTTPS_SITE");
        return named != nullptr ? fs::path(named) : fs::path();
    }
    static fs::path ending_site() { return keeping_site().parent_path() / "https-site-ending"; }

    // Writes the fixture under the root of the site in `folder`; the requests
    // counted are those logged from here on.
    void serve(const fs::path& folder, std::size_t asset_objects = ASSET_OBJECTS) {
        ASSERT_FALSE(folder.empty()) << "KORVANE_HTTPS_SITE is not set";
        site = folder;
        int port = 0;
        std::ifstream(site / "port") >> port;
        ASSERT_GT(port, 0) << site;
        base = "https://localhost:" + std::to_string(port);
        build_game_fixture(base, fixture_options(asset_objects)).write_to(site / "root");
        log_from = fs::file_size(site / "access.log");
    }

    // The events of a cold install into a fresh folder; the install must
    // succeed. `files`, when given, gets the installed files.
    std::vector<std::string> install(const HttpConcurrency& concurrency,
                                     std::map<fs::path, std::string>* files = nullptr) {
        EnvOverride trust("KORVANE_TEST_CA_FILE", (site / "ca.pem").string().c_str());
        TempDir game;
        auto client = http_client(INSTALL_TIMEOUT);
        EXPECT_TRUE(client.has_value());
        client->set_concurrency(concurrency);
        auto [sender, receiver] = make_event_channel();
        auto installed = install_game(*client, fake_service_targets(base, game.path() / ".minecraft"), sender);
        EXPECT_TRUE(installed.has_value()) << installed.error();
        if (files != nullptr) *files = folder_files(game.path());
        return describe_all(drain_all(receiver));
    }

    static std::vector<std::string> plain_install(std::size_t asset_objects,
                                                  std::map<fs::path, std::string>* files = nullptr) {
        return plain_install_events(fixture_options(asset_objects), files);
    }

    // The requests logged since the last call (or since serve), each of which
    // must have been answered in full in `protocol` over TLS 1.2. The site
    // offers 1.2 and 1.3, but the prefix is Windows 10 (build 18362), where
    // libcurl 7.88 asks Schannel for 1.3 only from build 20348 on, and Wine
    // 8.0's Schannel enables nothing above 1.2 whatever it is asked: the
    // connection settles on 1.2, as a Windows 10 player's does.
    std::vector<SiteRequest> requests_over(const std::string& protocol) {
        const auto logged = read_site_log(site / "access.log", log_from, &log_from);
        for (const auto& request : logged) {
            EXPECT_EQ(request.status, 200) << request.path;
            EXPECT_EQ(request.protocol, protocol) << request.path;
            EXPECT_EQ(request.tls, "TLSv1.2") << request.path;
        }
        return logged;
    }

    static HttpConcurrency kept_to_http11() {
        HttpConcurrency http11 = DEFAULT_CONCURRENCY;
        http11.http2 = false;
        http11.in_flight = 8;
        return http11;
    }

    fs::path site;
    std::string base;
    std::uintmax_t log_from = 0;
};

// The default client negotiates HTTP/2 through Schannel's ALPN,
// and every transfer in flight is a stream on the one connection to the host.
TEST_F(HttpsInstall, DefaultClientInstallsOverHttp2OnOneConnectionWithTheEventsOfAPlainInstall) {
    serve(keeping_site());
    EXPECT_EQ(install(DEFAULT_CONCURRENCY), plain_install(ASSET_OBJECTS));
    const auto logged = requests_over("HTTP/2.0");
    ASSERT_GT(logged.size(), ASSET_OBJECTS);
    EXPECT_EQ(distinct_connections(logged), 1u);
}

TEST_F(HttpsInstall, ClientKeptToHttp11OpensUpToAConnectionPerTransferInFlight) {
    serve(keeping_site());
    install(kept_to_http11());
    const auto logged = requests_over("HTTP/1.1");
    ASSERT_GT(logged.size(), ASSET_OBJECTS);
    // Transfers go side by side, one per connection; a connection whose transfer
    // ended before the next began is reused, so fewer than the limit may open.
    EXPECT_GT(distinct_connections(logged), 1u);
    EXPECT_LE(distinct_connections(logged), kept_to_http11().in_flight);
}

// A server that ends every connection after 100 requests (Apache's default):
// GOAWAY on HTTP/2 with the streams above its last id unprocessed, "Connection:
// close" on HTTP/1.1. The unprocessed streams go again on a new connection, and
// the install ends with every file, as from a server that never closes. Where
// the client's tuning gates connections, each GOAWAY is followed by one new
// connection that every waiting transfer shares, so only the last connection
// serves fewer than 100 requests (one more is allowed for the spare one).
TEST_F(HttpsInstall, ServerEndingEachConnectionAfter100RequestsInstallsEveryFileWithThePlainEvents) {
    serve(ending_site(), MANY_ASSET_OBJECTS);
    std::map<fs::path, std::string> plain_files;
    const auto expected = plain_install(MANY_ASSET_OBJECTS, &plain_files);
    auto client = http_client(INSTALL_TIMEOUT);
    ASSERT_TRUE(client);
    const bool gated = client->tuning().gate;
    const std::pair<const char*, HttpConcurrency> clients[] = {{"HTTP/2.0", DEFAULT_CONCURRENCY},
                                                               {"HTTP/1.1", kept_to_http11()}};
    std::map<fs::path, std::string> first_files;
    for (const auto& [protocol, concurrency] : clients) {
        std::map<fs::path, std::string> files;
        EXPECT_EQ(install(concurrency, &files), expected) << protocol;
        // The same files as the plain install's; the bytes are the same from
        // either protocol (the plain install's name another host inside).
        EXPECT_EQ(paths_of(files), paths_of(plain_files)) << protocol;
        if (first_files.empty()) {
            first_files = files;
        } else {
            EXPECT_TRUE(files == first_files) << protocol;
        }
        const auto requests = requests_over(protocol);
        ASSERT_GT(requests.size(), MANY_ASSET_OBJECTS) << protocol;
        EXPECT_TRUE(std::ranges::all_of(requests, [](const auto& r) { return r.connection_request <= 100; }));
        const auto connections = distinct_connections(requests);
        EXPECT_GE(connections, requests.size() / 100) << protocol;
        if (concurrency.http2 && gated) {
            EXPECT_LE(connections, (requests.size() + 99) / 100 + 1) << protocol;
        }
    }
}

}  // namespace
