#pragma once
#include <chrono>
#include <expected>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "net/curl_facts.h"
#include "net/failed_request.h"
#include "net/http_types.h"
#include "net/proxy_choice.h"
#include "net/request.h"

// HTTP over libcurl for worker threads. One client per run: its requests share
// one connection cache, so connections are kept alive and reused (and
// multiplexed over HTTP/2 where the server offers it). Every request carries
// the launcher's user agent, follows at most 10 redirects, honours the proxy
// variables, verifies TLS against the embedded root list (a build with test
// hooks also trusts the PEM file named by KORVANE_TEST_CA_FILE) and goes only
// to web addresses (web_address.h). Transport failures come back in libcurl's
// words. A client may be given its run's stop request: every transfer then
// ends as soon as it is made, and no new one starts (both fail with
// RUN_STOPPED). Files are fetched through a FileFetcher (file_fetcher.h) made
// on the client.

class HttpEngine;

class HttpClient {
public:
    ~HttpClient();
    HttpClient(HttpClient&&) noexcept;
    HttpClient& operator=(HttpClient&&) noexcept;

    // Each with the client's total limit. A file fetcher's transfers may run
    // meanwhile; their results stay with the fetcher.
    std::expected<HttpResponse, std::string> get(const std::string& url, const HttpHeaders& headers = {});
    std::expected<HttpResponse, std::string> post(const std::string& url, std::string_view body,
                                                  const HttpHeaders& headers);

    // Sets up a connection to the URL's host (over a proxy, the tunnel and
    // TLS too) without sending a request, so the first request there finds
    // it up; for a step the run takes before its first request. Returns once
    // it is up or has failed, or at once when `enough` is requested; a
    // connection still being made then goes on with the later requests.
    // Nothing is reported: a failure shows in the request after it. Only an
    // HTTPS address is set up ahead, since only an HTTP/2 connection is kept
    // for the next request when the one on it ends before it is sent
    // (ABORTED_PRE_REQUEST_KEEPS_ITS_HTTP2_CONNECTION in curl_facts.h), and
    // only where the libcurl the client runs on is known to keep it; and only
    // where its proxy is known without asking the system's setting, which may
    // go to the network and would hold up the caller's step.
    void connect_ahead(const std::string& url, const std::stop_token& enough);

    // The run's stop request the client was made with, for the run's other
    // waits between transfers.
    const std::stop_token& stop() const;

    // What the client does beyond documented libcurl behaviour, chosen by
    // the version of libcurl when the client was made.
    const CurlTuning& tuning() const;

    // The proxy this client's run gives the game; nothing when it goes direct.
    std::optional<GameProxy> game_proxy();

    // Every request of the client and its file fetchers that failed or was
    // answered outside 200..299, in the order they ended (file_fetcher.h).
    const std::vector<FailedRequest>& failed_requests() const;

#ifdef KORVANE_TEST_HOOKS
    // For measurements and tests only (the benchmarks compare other settings;
    // tests shorten the file limits); not while a transfer runs. An in_flight
    // of 0 counts as 1.
    void set_concurrency(const HttpConcurrency& concurrency);
    void set_file_limits(const FileLimits& limits);
#endif

    // The engine the client's requests and its file fetchers' run on.
    HttpEngine& engine() { return *engine_; }

private:
    friend std::expected<HttpClient, std::string> http_client(std::chrono::seconds total_timeout,
                                                              std::stop_token stop, ProxyHintSink on_proxy_failure);
    explicit HttpClient(std::unique_ptr<HttpEngine> engine);
    std::expected<HttpResponse, std::string> perform(Request request);

    std::unique_ptr<HttpEngine> engine_;
};

inline constexpr std::chrono::seconds SIGNIN_TIMEOUT{30};
inline constexpr std::chrono::seconds INSTALL_TIMEOUT{120};
inline constexpr std::chrono::seconds UPDATE_TIMEOUT{10};

// Fails only with "failed to build HTTP client". The proxy is chosen as
// proxy_choice.h says; the first transfer its proxy fails sends the hint to
// on_proxy_failure.
std::expected<HttpClient, std::string> http_client(std::chrono::seconds total_timeout, std::stop_token stop = {},
                                                   ProxyHintSink on_proxy_failure = {});

// "404 Not Found"; a code without a standard phrase gives "599 <unknown status code>".
std::string status_text(long status);
