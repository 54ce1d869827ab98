#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "env_override.h"
#include "event_record.h"
#include "fixtures_game.h"
#include "game/install_game.h"
#include "https_site.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

// A cold install of a fixture with a few hundred files from nginx over TLS,
// trusting the site's test CA beside the embedded roots.
class HttpsInstall : public testing::Test {
protected:
    static constexpr std::size_t ASSET_OBJECTS = 300;

    void SetUp() override {
        auto started = HttpsSite::start(root.path());
        ASSERT_TRUE(started.has_value()) << started.error();
        site = std::move(*started);
        GameFixtureOptions options;
        options.asset_objects = ASSET_OBJECTS;
        options.bulk_libraries = 20;
        build_game_fixture(site->base(), options).write_to(root.path());
    }

    // The events of the install; the install must succeed.
    std::vector<std::string> install(const HttpConcurrency& concurrency) {
        EnvOverride trust("KORVANE_TEST_CA_FILE", site->ca_file().c_str());
        auto client = http_client(INSTALL_TIMEOUT);
        EXPECT_TRUE(client.has_value());
        client->set_concurrency(concurrency);
        auto [sender, receiver] = make_event_channel();
        auto installed = install_game(*client, fake_service_targets(site->base(), game.path() / ".minecraft"), sender);
        EXPECT_TRUE(installed.has_value()) << installed.error();
        return describe_all(drain_all(receiver));
    }

    // The events of the same install from the plain-HTTP fake.
    static std::vector<std::string> events_over_plain_http() {
        GameFakeServices services;
        GameFixtureOptions options;
        options.asset_objects = ASSET_OBJECTS;
        options.bulk_libraries = 20;
        build_game_fixture(services.base(), options).publish(services);
        TempDir folder;
        auto client = http_client(INSTALL_TIMEOUT);
        auto [sender, receiver] = make_event_channel();
        EXPECT_TRUE(install_game(*client, services.targets(folder.path() / ".minecraft"), sender).has_value());
        return describe_all(drain_all(receiver));
    }

    TempDir root;
    TempDir game;
    std::unique_ptr<HttpsSite> site;
};

TEST_F(HttpsInstall, DefaultClientMultiplexesTheFilesOverHttp2OnOneConnection) {
    ASSERT_TRUE(site);
    EXPECT_EQ(install(DEFAULT_CONCURRENCY), events_over_plain_http());

    const auto requests = site->requests(0);
    ASSERT_GT(requests.size(), ASSET_OBJECTS);
    for (const auto& request : requests) {
        EXPECT_EQ(request.protocol, "HTTP/2.0") << request.path;
        EXPECT_EQ(request.status, 200) << request.path;
    }
    // Every transfer in flight was a stream on the one connection to the host.
    EXPECT_EQ(distinct_connections(requests), 1u);
}

TEST_F(HttpsInstall, ClientKeptToHttp11OpensAConnectionPerTransferInFlight) {
    ASSERT_TRUE(site);
    HttpConcurrency http11 = DEFAULT_CONCURRENCY;
    http11.http2 = false;
    http11.in_flight = 8;
    install(http11);

    const auto requests = site->requests(0);
    ASSERT_GT(requests.size(), ASSET_OBJECTS);
    EXPECT_TRUE(std::ranges::all_of(requests, [](const auto& request) { return request.protocol == "HTTP/1.1"; }));
    EXPECT_EQ(distinct_connections(requests), http11.in_flight);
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
