/*
 * Checks the rules by which transfers to one host share connections, using bare transfer numbers
 * and local ports instead of sockets. Each test tells a gate of its own what is known of a host
 * through learn() and connected(), then checks what may_open(), must_wait(), open_ahead() and
 * forget() answer. The gate keeps state between calls, so the lines of a test build on each other
 * and their order matters.
 */
#include "net/connection_gate.h"

#include <gtest/gtest.h>

namespace {

const std::string HOST = "https://127.0.0.1:8443";
const std::string OTHER_HOST = "https://localhost:8443";
const TransferNumber first = 1, second = 2, third = 3;

TEST(ConnectionGate, HostNotKnownToMultiplexOpensAConnectionPerTransfer) {
    ConnectionGate unknown;
    ConnectionGate answered_over_http11;
    // The later answer counts: after false, the host is treated like one nothing was learned
    // about.
    answered_over_http11.learn(HOST, true);
    answered_over_http11.learn(HOST, false);
    for (ConnectionGate* gate : {&unknown, &answered_over_http11}) {
        EXPECT_TRUE(gate->may_open(first, HOST));
        EXPECT_TRUE(gate->may_open(second, HOST));
        EXPECT_FALSE(gate->must_wait(HOST));
        EXPECT_FALSE(gate->forget(second));
    }
}

TEST(ConnectionGate, MultiplexingHostOpensOneConnectionAtATime) {
    ConnectionGate gate;
    gate.learn(HOST, true);
    EXPECT_FALSE(gate.must_wait(HOST));
    ASSERT_TRUE(gate.may_open(first, HOST));
    // The opener may try again (another address); everyone else waits.
    EXPECT_TRUE(gate.may_open(first, HOST));
    EXPECT_FALSE(gate.may_open(second, HOST));
    EXPECT_TRUE(gate.must_wait(HOST));
    // Another host is not held up.
    gate.learn(OTHER_HOST, true);
    EXPECT_TRUE(gate.may_open(third, OTHER_HOST));

    // The opener's connection ends the wait for everyone, but the refusal of the second transfer
    // stays on record until forget() hands out its host.
    gate.connected(first, HOST, 50001);
    EXPECT_FALSE(gate.must_wait(HOST));
    EXPECT_EQ(gate.forget(second), HOST);
    EXPECT_FALSE(gate.forget(second)) << "a refusal is handed out once";
    EXPECT_TRUE(gate.may_open(second, HOST));
}

TEST(ConnectionGate, OpenerLeavingWithoutAConnectionLetsTheNextOpen) {
    ConnectionGate gate;
    gate.learn(HOST, true);
    ASSERT_TRUE(gate.may_open(first, HOST));
    ASSERT_FALSE(gate.may_open(second, HOST));
    // The first transfer was never refused, so no host comes back, yet the call must still end its
    // turn as opener, or the second could never open.
    EXPECT_FALSE(gate.forget(first));
    EXPECT_FALSE(gate.must_wait(HOST));
    EXPECT_TRUE(gate.may_open(second, HOST));
    EXPECT_FALSE(gate.forget(second)) << "a transfer let open after a refusal is no longer refused";
}

// Requests going on connections, each a transfer and the connection's local port.
TEST(ConnectionGate, HostThatHasEndedAConnectionGetsItsNextOneOpenedAhead) {
    ConnectionGate gate;
    gate.learn(HOST, true);
    // Two requests on port 50001 are one connection in use, not a sign that one has ended.
    gate.connected(first, HOST, 50001);
    gate.connected(second, HOST, 50001);
    EXPECT_FALSE(gate.open_ahead(third, HOST)) << "a host that has never ended a connection";

    gate.connected(first, HOST, 50002);  // the first connection has ended
    ASSERT_TRUE(gate.open_ahead(second, HOST));
    EXPECT_FALSE(gate.open_ahead(third, HOST)) << "one connection opened ahead at a time";
    // The current connection still takes requests meanwhile; a transfer
    // wanting another new one waits for the one being opened.
    EXPECT_FALSE(gate.must_wait(HOST));
    EXPECT_TRUE(gate.opening(HOST));
    EXPECT_TRUE(gate.may_open(second, HOST));
    EXPECT_FALSE(gate.may_open(third, HOST));

    gate.connected(second, HOST, 50003);  // the spare is up
    EXPECT_FALSE(gate.opening(HOST));
    EXPECT_EQ(gate.forget(third), HOST);
    gate.connected(third, HOST, 50002);
    EXPECT_FALSE(gate.open_ahead(third, HOST)) << "the spare is still unused";

    // A request on 50003 makes the spare the current connection, which leaves room for a new
    // spare, 50004 below.
    gate.connected(third, HOST, 50003);  // the spare took over
    EXPECT_TRUE(gate.open_ahead(first, HOST));
    gate.connected(first, HOST, 50004);
    gate.connected(second, HOST, 50005);  // neither current nor spare: the spare is gone
    EXPECT_TRUE(gate.open_ahead(third, HOST));
}

TEST(ConnectionGate, NothingIsOpenedAheadForAHostNotKnownToMultiplex) {
    ConnectionGate gate;
    // The changing ports would count as ended connections on a multiplexing host; here they must
    // not lead to a spare.
    for (const long port : {50001, 50002, 50003}) gate.connected(first, HOST, port);
    EXPECT_FALSE(gate.open_ahead(second, HOST));
    gate.learn(OTHER_HOST, false);
    for (const long port : {50001, 50002, 50003}) gate.connected(first, OTHER_HOST, port);
    EXPECT_FALSE(gate.open_ahead(second, OTHER_HOST));
}

TEST(ConnectionGate, OriginIsSchemeHostAndPort) {
    // A missing port becomes the scheme's default, 443 or 80, and path and query are dropped, so
    // addresses on one server compare equal.
    const std::pair<const char*, const char*> cases[] = {
        {"https://127.0.0.1:8443/assets/ab/abcd", "https://127.0.0.1:8443"},
        {"https://example.net/a?b=c", "https://example.net:443"},
        {"http://example.net/", "http://example.net:80"},
        {"no address", ""},
    };
    for (const auto& [url, origin] : cases) EXPECT_EQ(connection_origin(url), origin) << url;
}

}  // namespace
