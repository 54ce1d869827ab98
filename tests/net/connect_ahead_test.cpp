#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "env_override.h"
#include "eventually.h"
#include "https_site.h"
#include "net/http_client.h"
#include "proxy_variables.h"
#include "silent_port.h"
#include "temp_dir.h"

namespace {

class ConnectAhead : public testing::Test {
protected:
    void SetUp() override {
        std::ofstream(root.path() / "file.txt") << "hello";
        auto started = HttpsSite::start(root.path());
        ASSERT_TRUE(started.has_value()) << started.error();
        site = std::move(*started);
        trust.emplace("KORVANE_TEST_CA_FILE", site->ca_file().c_str());
    }

    TempDir root;
    std::unique_ptr<HttpsSite> site;
    std::optional<EnvOverride> trust;
    // The proxy variables decide, so the system's setting is never asked, and
    // the loopback addresses go direct.
    ProxyVariablesCleared cleared;
    EnvOverride proxy{"https_proxy", "http://127.0.0.1:9"};
    EnvOverride direct{"no_proxy", "127.0.0.1"};
};

TEST_F(ConnectAhead, FirstRequestGoesOnTheConnectionSetUpBeforeIt) {
    auto client = http_client(SIGNIN_TIMEOUT);
    ASSERT_TRUE(client);
    client->connect_ahead(site->base() + "/file.txt", {});
    const auto ahead = site->open_connection_ports();
    ASSERT_EQ(ahead.size(), 1u);
    EXPECT_TRUE(site->requests(0).empty()) << "no request goes while the connection is set up";

    auto answer = client->get(site->base() + "/file.txt");
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(answer->body, "hello");
    EXPECT_EQ(site->open_connection_ports(), ahead);
    EXPECT_EQ(site->requests(0).size(), 1u);
}

// A host that never answers is left as soon as the caller has no more time
// for it, and the client's requests to others go on.
TEST_F(ConnectAhead, HostThatNeverAnswersIsLeftOnceTheCallerIsDone) {
    SilentPort silent;
    auto client = http_client(SIGNIN_TIMEOUT);
    ASSERT_TRUE(client);
    {
        const std::jthread connecting([&](const std::stop_token& enough) {
            client->connect_ahead("https://127.0.0.1:" + std::to_string(silent.port()) + "/", enough);
        });
        ASSERT_TRUE(eventually([&] { return silent.queued() == 1; }));
    }
    auto answer = client->get(site->base() + "/file.txt");
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(answer->body, "hello");
}

TEST_F(ConnectAhead, PlainHttpIsNotSetUpAhead) {
    SilentPort silent;
    auto client = http_client(SIGNIN_TIMEOUT);
    ASSERT_TRUE(client);
    // Over HTTP/1.1 the connection would be closed with the request that never went.
    client->connect_ahead("http://127.0.0.1:" + std::to_string(silent.port()) + "/", {});
    EXPECT_EQ(silent.queued(), 0u);
}

// On a libcurl not known to keep the connection, nothing is set up ahead.
TEST_F(ConnectAhead, NothingIsSetUpAheadOnAnUnverifiedLibcurl) {
    SilentPort silent;
    EnvOverride told("KORVANE_TEST_CURL_VERSION", "9.0.0");
    auto client = http_client(SIGNIN_TIMEOUT);
    ASSERT_TRUE(client);
    EXPECT_FALSE(client->tuning().connect_ahead);
    client->connect_ahead("https://127.0.0.1:" + std::to_string(silent.port()) + "/", {});
    EXPECT_EQ(silent.queued(), 0u);
}

}  // namespace
