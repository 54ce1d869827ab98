#include "net/connection_gate.h"

#include <gtest/gtest.h>

namespace {

const std::string HOST = "https://127.0.0.1:8443";
const std::string OTHER_HOST = "https://localhost:8443";
const int first = 0, second = 0, third = 0;

TEST(ConnectionGate, HostNotKnownToMultiplexOpensAConnectionPerTransfer) {
    ConnectionGate unknown;
    ConnectionGate answered_over_http11;
    answered_over_http11.learn(HOST, true);
    answered_over_http11.learn(HOST, false);
    for (ConnectionGate* gate : {&unknown, &answered_over_http11}) {
        EXPECT_TRUE(gate->may_open(&first, HOST));
        EXPECT_TRUE(gate->may_open(&second, HOST));
        EXPECT_FALSE(gate->must_wait(HOST));
        EXPECT_FALSE(gate->forget(&second));
    }
}

TEST(ConnectionGate, MultiplexingHostOpensOneConnectionAtATime) {
    ConnectionGate gate;
    gate.learn(HOST, true);
    EXPECT_FALSE(gate.must_wait(HOST));
    ASSERT_TRUE(gate.may_open(&first, HOST));
    // The opener may try again (another address); everyone else waits.
    EXPECT_TRUE(gate.may_open(&first, HOST));
    EXPECT_FALSE(gate.may_open(&second, HOST));
    EXPECT_TRUE(gate.must_wait(HOST));
    // Another host is not held up.
    gate.learn(OTHER_HOST, true);
    EXPECT_TRUE(gate.may_open(&third, OTHER_HOST));

    gate.settled(&first);
    EXPECT_FALSE(gate.must_wait(HOST));
    EXPECT_EQ(gate.forget(&second), HOST);
    EXPECT_FALSE(gate.forget(&second)) << "a refusal is handed out once";
    EXPECT_TRUE(gate.may_open(&second, HOST));
}

TEST(ConnectionGate, OpenerLeavingWithoutAConnectionLetsTheNextOpen) {
    ConnectionGate gate;
    gate.learn(HOST, true);
    ASSERT_TRUE(gate.may_open(&first, HOST));
    ASSERT_FALSE(gate.may_open(&second, HOST));
    EXPECT_FALSE(gate.forget(&first));
    EXPECT_FALSE(gate.must_wait(HOST));
    EXPECT_TRUE(gate.may_open(&second, HOST));
    EXPECT_FALSE(gate.forget(&second)) << "a transfer let open after a refusal is no longer refused";
}

TEST(ConnectionGate, OriginIsSchemeHostAndPort) {
    const std::pair<const char*, const char*> cases[] = {
        {"https://127.0.0.1:8443/assets/ab/abcd", "https://127.0.0.1:8443"},
        {"https://example.net/a?b=c", "https://example.net:443"},
        {"http://example.net/", "http://example.net:80"},
        {"no address", ""},
    };
    for (const auto& [url, origin] : cases) EXPECT_EQ(connection_origin(url), origin) << url;
}

}  // namespace
