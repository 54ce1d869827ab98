// One test for each fact of net/curl_facts.h, named after it, on libcurl
// alone: a libcurl that behaves otherwise fails the test of the fact it breaks.
#include <gtest/gtest.h>

#include <deque>
#include <fstream>

#include <openssl/x509_vfy.h>

#include "closing_server.h"
#include "eventually.h"
#include "https_site.h"
#include "net/curl_facts.h"
#include "raw_curl.h"
#include "silent_port.h"
#include "temp_dir.h"

namespace {

// A fact's test runs where the program relies on it, on the versions of its range.
#define RELIED_ON(fact)                                \
    if (!holds(fact, running_curl_version()))           \
    GTEST_SKIP() << #fact " is not relied on with libcurl " << curl_version_info(CURLVERSION_NOW)->version


// Sets a transfer's connection up to the port given as CURLOPT_OPENSOCKETDATA,
// which never answers, whatever address libcurl asked for.
curl_socket_t connect_to_silent_port(void* port, curlsocktype, curl_sockaddr*) {
    return connect_loopback(*static_cast<const int*>(port));
}
int already_connected(void*, curl_socket_t, curlsocktype) { return CURL_SOCKOPT_ALREADY_CONNECTED; }

// Refuses every new connection while the flag given as CURLOPT_SOCKOPTDATA is set.
int refuse_while_told(void* refuse, curl_socket_t, curlsocktype purpose) {
    return purpose == CURLSOCKTYPE_IPCXN && *static_cast<const bool*>(refuse) ? CURL_SOCKOPT_ERROR : CURL_SOCKOPT_OK;
}

int abort_before_request(void*, char*, char*, int, int) { return CURL_PREREQFUNC_ABORT; }

// nginx over TLS, offering HTTP/2, with a small file, a large one and, where
// asked, many small ones (/f0, /f1, ...).
class CurlFacts : public testing::Test {
protected:
    static constexpr std::size_t MANY_FILES = 2400;

    void serve(const ConnectionLimits& limits = {}, std::size_t many = 0) {
        std::ofstream(root.path() / "small") << "hello";
        std::ofstream(root.path() / "large") << std::string(1 << 20, 'x');
        for (std::size_t i = 0; i < many; ++i) std::ofstream(root.path() / ("f" + std::to_string(i))) << i;
        auto started = HttpsSite::start(root.path(), limits);
        ASSERT_TRUE(started.has_value()) << started.error();
        site = std::move(*started);
    }
    RawEasy get(const std::string& path) const { return raw_get(site->base() + path, site->ca_file()); }
    // A transfer of the large file that pauses at its first byte, holding its
    // stream open on its connection.
    CURL* hold_a_stream(RawMulti& multi, bool& paused) const {
        RawEasy holding = get("/large");
        curl_easy_setopt(holding.get(), CURLOPT_WRITEFUNCTION, pause_at_first_byte);
        curl_easy_setopt(holding.get(), CURLOPT_WRITEDATA, &paused);
        return multi.add(std::move(holding));
    }

    TempDir root;
    std::unique_ptr<HttpsSite> site;
};

TEST_F(CurlFacts, PipewaitWaitsOnlyWhileMultiplexingIsUnknown) {
    RELIED_ON(PIPEWAIT_WAITS_ONLY_WHILE_MULTIPLEXING_IS_UNKNOWN);
    serve();
    ASSERT_TRUE(site);
    // Not known yet: the transfers started together wait for the first one's
    // connection and share it.
    RawMulti unknown;
    std::vector<CURL*> together;
    for (int i = 0; i < 3; ++i) together.push_back(unknown.add(get("/small")));
    const auto ended = [&](CURL* transfer) { return unknown.result(transfer).has_value(); };
    ASSERT_TRUE(unknown.run_until([&] { return std::ranges::all_of(together, ended); }));
    for (CURL* transfer : together) {
        EXPECT_EQ(unknown.result(transfer), CURLE_OK);
        EXPECT_EQ(local_port(transfer), local_port(together.front()));
    }

    // Known to multiplex: its one connection is busy (one stream a connection
    // here) and another transfer's new connection is being set up, at a port
    // that never answers. A transfer after them opens its own connection.
    RawMulti known;
    curl_multi_setopt(known.get(), CURLMOPT_MAX_CONCURRENT_STREAMS, 1L);
    bool paused = false;
    CURL* busy = hold_a_stream(known, paused);
    ASSERT_TRUE(known.run_until([&] { return paused; }));
    SilentPort silent;
    int silent_port = silent.port();
    RawEasy opening = get("/small");
    curl_easy_setopt(opening.get(), CURLOPT_OPENSOCKETFUNCTION, connect_to_silent_port);
    curl_easy_setopt(opening.get(), CURLOPT_OPENSOCKETDATA, &silent_port);
    curl_easy_setopt(opening.get(), CURLOPT_SOCKOPTFUNCTION, already_connected);
    known.add(std::move(opening));
    ASSERT_TRUE(known.run_until([&] { return silent.queued() == 1; }));
    CURL* after = known.add(get("/small"));
    EXPECT_EQ(known.run(after), CURLE_OK)
        << "PIPEWAIT_WAITS_ONLY_WHILE_MULTIPLEXING_IS_UNKNOWN: the transfer waited for the connection being set up";
    EXPECT_NE(local_port(after), local_port(busy));
}

TEST_F(CurlFacts, RefusedSocketEndsTheTransferBeforeItConnects) {
    RELIED_ON(REFUSED_SOCKET_ENDS_THE_TRANSFER_BEFORE_IT_CONNECTS);
    serve();
    ASSERT_TRUE(site);
    RawMulti multi;
    bool refuse = true;
    RawEasy refused = get("/small");
    curl_easy_setopt(refused.get(), CURLOPT_SOCKOPTFUNCTION, refuse_while_told);
    curl_easy_setopt(refused.get(), CURLOPT_SOCKOPTDATA, &refuse);
    CURL* transfer = multi.add(std::move(refused));
    const auto ended = multi.run(transfer);
    ASSERT_TRUE(ended);
    EXPECT_NE(*ended, CURLE_OK) << "REFUSED_SOCKET_ENDS_THE_TRANSFER_BEFORE_IT_CONNECTS: the refusal was ignored";
    EXPECT_TRUE(site->requests(0).empty()) << "REFUSED_SOCKET_ENDS_THE_TRANSFER_BEFORE_IT_CONNECTS";
    EXPECT_EQ(site->open_connections(), 0u) << "REFUSED_SOCKET_ENDS_THE_TRANSFER_BEFORE_IT_CONNECTS";

    // The same handle, started again once the refusal is over.
    refuse = false;
    multi.start(transfer);
    EXPECT_EQ(multi.run(transfer), CURLE_OK) << "REFUSED_SOCKET_ENDS_THE_TRANSFER_BEFORE_IT_CONNECTS: no new start";
    EXPECT_EQ(site->requests(0).size(), 1u);
}

TEST_F(CurlFacts, OldestConnectionIsChosenWhileItTakesRequests) {
    RELIED_ON(OLDEST_CONNECTION_IS_CHOSEN_WHILE_IT_TAKES_REQUESTS);
    serve();
    ASSERT_TRUE(site);
    RawMulti multi;
    bool paused = false;
    CURL* busy = hold_a_stream(multi, paused);
    ASSERT_TRUE(multi.run_until([&] { return paused; }));
    const long oldest = local_port(busy);

    RawEasy fresh = get("/small");
    curl_easy_setopt(fresh.get(), CURLOPT_FRESH_CONNECT, 1L);
    CURL* spare = multi.add(std::move(fresh));
    ASSERT_EQ(multi.run(spare), CURLE_OK);
    ASSERT_NE(local_port(spare), oldest);
    // The older connection carries a stream and takes more; the spare is idle.
    for (int i = 0; i < 3; ++i) {
        CURL* next = multi.add(get("/small"));
        ASSERT_EQ(multi.run(next), CURLE_OK);
        EXPECT_EQ(local_port(next), oldest) << "OLDEST_CONNECTION_IS_CHOSEN_WHILE_IT_TAKES_REQUESTS: request " << i;
    }
}

TEST_F(CurlFacts, AbortedPreRequestKeepsItsHttp2Connection) {
    RELIED_ON(ABORTED_PRE_REQUEST_KEEPS_ITS_HTTP2_CONNECTION);
    serve();
    ASSERT_TRUE(site);
    RawMulti multi;
    RawEasy aborted = get("/small");
    curl_easy_setopt(aborted.get(), CURLOPT_PREREQFUNCTION, abort_before_request);
    CURL* ahead = multi.add(std::move(aborted));
    const auto ended = multi.run(ahead);
    ASSERT_TRUE(ended);
    EXPECT_NE(*ended, CURLE_OK);
    EXPECT_TRUE(site->requests(0).empty()) << "ABORTED_PRE_REQUEST_KEEPS_ITS_HTTP2_CONNECTION: a request went";
    const auto ports = site->open_connection_ports();
    ASSERT_EQ(ports.size(), 1u) << "ABORTED_PRE_REQUEST_KEEPS_ITS_HTTP2_CONNECTION: the connection was closed";

    CURL* next = multi.add(get("/small"));
    EXPECT_EQ(multi.run(next), CURLE_OK);
    EXPECT_EQ(local_port(next), local_port(ahead)) << "ABORTED_PRE_REQUEST_KEEPS_ITS_HTTP2_CONNECTION";
    EXPECT_EQ(site->open_connection_ports(), ports);
    EXPECT_EQ(site->requests(0).size(), 1u);
}

// GETs of many files, 96 at a time, each on a fresh handle, from a server that
// ends every connection after 100 requests (a GOAWAY on HTTP/2, "Connection:
// close" on HTTP/1.1); then, once it has closed every connection as idle,
// more on the connections the client keeps. Every failure is one the resend
// rule sends again, and sent again, every file arrives.
TEST_F(CurlFacts, UnprocessedGetFailsAsASendErrorWithoutAnAnswer) {
    RELIED_ON(UNPROCESSED_GET_FAILS_AS_A_SEND_ERROR_WITHOUT_AN_ANSWER);
    serve(ConnectionLimits{.requests = 100, .idle = "200ms"}, MANY_FILES);
    ASSERT_TRUE(site);
    for (const long version : {CURL_HTTP_VERSION_2TLS, CURL_HTTP_VERSION_1_1}) {
        const std::string protocol = version == CURL_HTTP_VERSION_1_1 ? "HTTP/1.1" : "HTTP/2";
        RawMulti multi;
        std::vector<std::string> other_failures;
        std::size_t resent = 0;
        // Fetches the files, sending again each failure the resend rule takes.
        const auto fetch = [&](std::size_t files) {
            std::deque<std::string> waiting;
            for (std::size_t i = 0; i < files; ++i) waiting.push_back("/f" + std::to_string(i));
            std::vector<std::pair<std::string, CURL*>> running;
            const auto ended = [&](const auto& entry) { return multi.result(entry.second).has_value(); };
            while (!waiting.empty() || !running.empty()) {
                while (running.size() < 96 && !waiting.empty()) {
                    RawEasy transfer = get(waiting.front());
                    curl_easy_setopt(transfer.get(), CURLOPT_HTTP_VERSION, version);
                    running.emplace_back(waiting.front(), multi.add(std::move(transfer)));
                    waiting.pop_front();
                }
                if (!multi.run_until([&] { return std::ranges::any_of(running, ended); })) return false;
                std::erase_if(running, [&](const auto& entry) {
                    const auto& [path, transfer] = entry;
                    const auto result = multi.result(transfer);
                    if (!result) return false;
                    long status = 0;
                    curl_easy_getinfo(transfer, CURLINFO_RESPONSE_CODE, &status);
                    if (*result == CURLE_OK && status == 200) return true;
                    if ((*result == CURLE_SEND_ERROR || *result == CURLE_HTTP2) && header_bytes(transfer) == 0) {
                        ++resent;
                        waiting.push_back(path);
                    } else {
                        other_failures.push_back(path + ": " + curl_easy_strerror(*result) + ", status " +
                                                 std::to_string(status) + " after " +
                                                 std::to_string(header_bytes(transfer)) + " header bytes");
                    }
                    return true;
                });
            }
            return true;
        };
        ASSERT_TRUE(fetch(MANY_FILES)) << protocol;
        ASSERT_TRUE(eventually([&] { return site->open_connections() == 0; })) << protocol;
        ASSERT_TRUE(fetch(MANY_FILES / 8)) << protocol;
        EXPECT_TRUE(other_failures.empty()) << "UNPROCESSED_GET_FAILS_AS_A_SEND_ERROR_WITHOUT_AN_ANSWER, " << protocol
                                            << ": " << testing::PrintToString(other_failures);
        RecordProperty("sent_again_" + protocol, static_cast<int>(resent));
    }
}

// A server that closes every kept connection unanswered as the next request
// comes on it: libcurl sends each request after the first again itself, on a
// new connection, and counts that on the handle.
TEST_F(CurlFacts, ResendsAreCountedPerHandleAcrossRequests) {
    RELIED_ON(RESENDS_ARE_COUNTED_PER_HANDLE_ACROSS_REQUESTS);
    ClosingServer server;
    const std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/";
    RawEasy reused = raw_get(url);
    char error[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(reused.get(), CURLOPT_ERRORBUFFER, error);
    for (int i = 0; i < 6; ++i) ASSERT_EQ(curl_easy_perform(reused.get()), CURLE_OK) << i << ": " << error;
    EXPECT_EQ(server.connections(), 6u);
    EXPECT_EQ(curl_easy_perform(reused.get()), CURLE_SEND_ERROR)
        << "RESENDS_ARE_COUNTED_PER_HANDLE_ACROSS_REQUESTS: the handle's seventh request";
    EXPECT_STREQ(error, "Connection died, tried 5 times before giving up");

    // A fresh handle per request, sharing the connections: every one arrives.
    RawMulti multi;
    for (int i = 0; i < 10; ++i) {
        CURL* fresh = multi.add(raw_get(url));
        EXPECT_EQ(multi.run(fresh), CURLE_OK) << i;
    }
}

// nginx's certificate is valid for a day long past or far ahead: libcurl's
// verify result says which, in OpenSSL's own codes.
TEST_F(CurlFacts, VerifyResultIsOpensslsAfterARefusedCertificate) {
    RELIED_ON(VERIFY_RESULT_IS_OPENSSLS);
    std::ofstream(root.path() / "small") << "hello";
    const std::pair<CertificateDates, long> cases[] = {{CertificateDates::Expired, X509_V_ERR_CERT_HAS_EXPIRED},
                                                       {CertificateDates::NotYetValid, X509_V_ERR_CERT_NOT_YET_VALID}};
    for (const auto& [dates, expected] : cases) {
        auto started = HttpsSite::start(root.path(), {}, dates);
        ASSERT_TRUE(started.has_value()) << started.error();
        RawEasy easy = raw_get((*started)->base() + "/small", (*started)->ca_file());
        EXPECT_EQ(curl_easy_perform(easy.get()), CURLE_PEER_FAILED_VERIFICATION);
        long result = X509_V_OK;
        ASSERT_EQ(curl_easy_getinfo(easy.get(), CURLINFO_SSL_VERIFYRESULT, &result), CURLE_OK);
        EXPECT_EQ(result, expected) << "VERIFY_RESULT_IS_OPENSSLS";
    }
}

}  // namespace
