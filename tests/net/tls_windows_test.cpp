#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "env_override.h"
#include "net/http_json.h"

namespace {

// The port a server of tls_server.sh wrote into its folder ("" when none).
std::string server_port(const char* name) {
    const char* port_file = std::getenv("KORVANE_TLS_SERVER_PORT_FILE");
    if (port_file == nullptr) return {};
    std::string port;
    std::ifstream(std::filesystem::path(port_file).parent_path() / name) >> port;
    return port;
}

// The server (tls_server.sh, started by CTest beside Wine) shows a freshly
// made self-signed certificate for localhost: it is in no root list, so the
// client must refuse it. Without the embedded list Wine's Schannel would let
// it through, so this also shows that the list reaches Schannel.
TEST(Tls, CertificateOutsideTheEmbeddedRootListIsRefused) {
    const std::string port = server_port("port");
    ASSERT_FALSE(port.empty()) << "no port beside KORVANE_TLS_SERVER_PORT_FILE";

    auto client = http_client(SIGNIN_TIMEOUT);
    ASSERT_TRUE(client.has_value());
    auto answer = get_json(*client, "https://localhost:" + port + "/");
    ASSERT_FALSE(answer.has_value());
    // Schannel names the reason: the chain ends in a root it was not given.
    EXPECT_NE(answer.error().find("CERT_TRUST_IS_UNTRUSTED_ROOT"), std::string::npos) << answer.error();
}

// A certificate from a CA the client trusts that expired long ago: Schannel's
// refusal says the local time lies outside its validity, which the untrusted
// root of the other server does not.
TEST(Tls, RefusalTellsWhetherTheClockLiesOutsideTheCertificatesValidity) {
    const std::string expired = server_port("expired-port");
    const std::string untrusted = server_port("port");
    ASSERT_FALSE(expired.empty() || untrusted.empty()) << "no ports beside KORVANE_TLS_SERVER_PORT_FILE";
    const std::string ca = (std::filesystem::path(std::getenv("KORVANE_TLS_SERVER_PORT_FILE")).parent_path() / "ca.pem").string();
    EnvOverride trust("KORVANE_TEST_CA_FILE", ca.c_str());
    auto client = http_client(SIGNIN_TIMEOUT);
    ASSERT_TRUE(client.has_value());
    for (const auto& [port, outside] : {std::pair{expired, true}, std::pair{untrusted, false}}) {
        ASSERT_FALSE(client->get("https://localhost:" + port + "/")) << port;
        const FailedRequest& refused = client->failed_requests().back();
        EXPECT_EQ(refused.kind, RequestFailure::CertificateRefused) << refused.failure;
        EXPECT_EQ(refused.clock_outside_validity, outside) << refused.failure;
        EXPECT_EQ(refused.host, "localhost");
    }
}

}  // namespace
