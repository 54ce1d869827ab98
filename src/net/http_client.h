#pragma once
#include <chrono>
#include <cstddef>
#include <expected>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "net/proxy_choice.h"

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

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpResponse {
    long status = 0;
    std::string body;
};

// How a client spreads its concurrent transfers over connections.
struct HttpConcurrency {
    std::size_t in_flight = 0;               // transfers at once; also the idle connections kept
    std::size_t host_connections = 0;        // connections to one host at most (0: no limit)
    std::size_t streams_per_connection = 0;  // HTTP/2 streams on one connection at most (0: libcurl's 100)
    bool pipewait = true;                    // a new transfer waits to share a multiplexed connection
    bool http2 = true;                       // offer HTTP/2 over TLS; false keeps to HTTP/1.1
};

// The defaults, chosen from bench_https (docs/PERFORMANCE.md): a cold install
// from nginx over TLS 30 ms away was fastest with 64 transfers in flight as
// HTTP/2 streams on one connection (PIPEWAIT, up to libcurl's 100 streams a
// connection): 0.64 to 0.92 of the time of 64 plain HTTP/1.1 fetches of the
// same files (up to 1.20 on a machine loaded to 6), at 29 MiB peak memory, and
// 1.02 × the link's time under a 100 Mbit/s cap. With the roots parsed once
// per run, a further TLS connection costs about 2 ms of CPU and 75 KiB
// (bench_tls), so a host that only speaks HTTP/1.1 gets a connection for every
// transfer in flight: 64 of them took 33 MiB and 0.92 of the baseline's time.
inline constexpr std::size_t MAX_TRANSFERS_IN_FLIGHT = 64;
inline constexpr HttpConcurrency DEFAULT_CONCURRENCY{.in_flight = MAX_TRANSFERS_IN_FLIGHT,
                                                     .host_connections = MAX_TRANSFERS_IN_FLIGHT,
                                                     .streams_per_connection = 100,
                                                     .pipewait = true,
                                                     .http2 = true};

// How long a file body may take. Documents, sign-in and the update check have
// a total limit per request; a file body has none, since a 38 MiB client JAR
// on a slow line may need many minutes. It has a connect limit instead, and a
// stall limit: it fails when fewer than stall_bytes_per_second arrive over
// stall_time. 30 s to connect is ten times a slow handshake and libcurl's own
// default is 300 s; 10 bytes a second over 30 s is a line that has stopped,
// since even 64 streams sharing a 5 kbit/s line each get more. libcurl judges
// the speed over its last 5 s, so a body that stops dead fails 30 to 35 s later.
struct FileLimits {
    std::chrono::seconds connect;
    long stall_bytes_per_second;
    std::chrono::seconds stall_time;
};
inline constexpr FileLimits FILE_LIMITS{std::chrono::seconds(30), 10, std::chrono::seconds(30)};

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

    // The run's stop request the client was made with, for the run's other
    // waits between transfers.
    const std::stop_token& stop() const;

    // The proxy this client's run gives the game; nothing when it goes direct.
    std::optional<GameProxy> game_proxy();

#ifdef KORVANE_TEST_HOOKS
    // For measurements and tests only (the benchmarks compare other settings;
    // tests shorten the file limits); not while a transfer runs. An in_flight
    // of 0 counts as 1.
    void set_concurrency(const HttpConcurrency& concurrency);
    void set_file_limits(const FileLimits& limits);
#endif

private:
    friend class FileFetcher;
    friend std::expected<HttpClient, std::string> http_client(std::chrono::seconds total_timeout,
                                                              std::stop_token stop, ProxyHintSink on_proxy_failure);
    HttpClient(std::unique_ptr<HttpEngine> engine, std::chrono::seconds total_timeout);
    std::expected<HttpResponse, std::string> perform(const std::string& url, const HttpHeaders& headers,
                                                     const std::string_view* post_body);

    std::unique_ptr<HttpEngine> engine_;
    std::chrono::seconds total_timeout_;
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
