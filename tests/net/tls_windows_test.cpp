#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "net/http_json.h"

namespace {

// The server (tls_server.sh, started by CTest beside Wine) shows a freshly
// made self-signed certificate for localhost: it is in no root list, so the
// client must refuse it. Without the embedded list Wine's Schannel would let
// it through, so this also shows that the list reaches Schannel.
TEST(Tls, CertificateOutsideTheEmbeddedRootListIsRefused) {
    const char* port_file = std::getenv("KORVANE_TLS_SERVER_PORT_FILE");
    ASSERT_NE(port_file, nullptr) << "KORVANE_TLS_SERVER_PORT_FILE is not set";
    std::string port;
    std::ifstream(port_file) >> port;
    ASSERT_FALSE(port.empty()) << "no port in " << port_file;

    auto client = http_client(SIGNIN_TIMEOUT);
    ASSERT_TRUE(client.has_value());
    auto answer = get_json(*client, "https://localhost:" + port + "/");
    ASSERT_FALSE(answer.has_value());
    // Schannel names the reason: the chain ends in a root it was not given.
    EXPECT_NE(answer.error().find("CERT_TRUST_IS_UNTRUSTED_ROOT"), std::string::npos) << answer.error();
}

}  // namespace
