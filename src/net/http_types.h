#pragma once
#include <chrono>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// The values a caller hands to the HTTP client and gets back from it; the
// client (http_client.h) and the transfers beneath it both read them.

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
    bool pipewait = true;                    // a new transfer waits to share a multiplexed connection,
                                             // also the one replacing a connection the server ended
                                             // (connection_gate.h)
    bool http2 = true;                       // offer HTTP/2 over TLS; false keeps to HTTP/1.1
};

// The defaults, chosen from bench_https (docs/PERFORMANCE.md): a cold install
// from nginx over TLS 30 ms away was fastest as HTTP/2 streams on one
// connection (PIPEWAIT, up to libcurl's 100 streams a connection). With the
// stages overlapping, 96 transfers in flight took 0.95 to 0.99 of the time of
// a plain HTTP/2 fetch of the same files with 64 streams, where 64 in flight
// took 1.21 to 1.25, at the same 34 MiB peak memory. With the roots parsed
// once per process, a further TLS connection costs about 2 ms of CPU and 75 KiB
// (bench_tls), so a host that only speaks HTTP/1.1 gets up to 64 connections:
// 64 of them took 33 MiB and 0.92 of the time of 64 plain HTTP/1.1 fetches.
inline constexpr std::size_t MAX_TRANSFERS_IN_FLIGHT = 96;
inline constexpr std::size_t MAX_HOST_CONNECTIONS = 64;
inline constexpr HttpConcurrency DEFAULT_CONCURRENCY{.in_flight = MAX_TRANSFERS_IN_FLIGHT,
                                                     .host_connections = MAX_HOST_CONNECTIONS,
                                                     .streams_per_connection = 100,
                                                     .pipewait = true,
                                                     .http2 = true};

// The bytes libcurl receives into for each transfer before handing them to
// it (CURLOPT_BUFFERSIZE; libcurl's own default is 16 KiB, the curl tool's
// 100 KiB). With the default, a server that sends 16 KiB HTTP/2 frames of
// every stream in turn (Caddy 2.6) made an install of 4,815 files with 96
// streams poll its socket 619,000 times and spend 2.04 to 2.12 s of CPU time,
// against 116,000 polls and 1.50 to 1.55 s from nginx, which sends one answer
// after another. 48 KiB took Caddy's to 242,000 polls and 1.63 to 1.78 s,
// nginx's unchanged, for 3 MiB more peak memory (38 MiB); 64 KiB saved no more
// CPU time at 39.3 MiB (docs/PERFORMANCE.md). Only transfers to a host known
// to multiplex get it: over HTTP/1.1 each stream has a connection of its own,
// and 64 of them with 48 KiB each peaked at 43 MiB (39.9 MiB with the default).
inline constexpr long MULTIPLEXED_RECEIVE_BUFFER_BYTES = 48 * 1024;
inline constexpr long CURL_DEFAULT_RECEIVE_BUFFER_BYTES = 16 * 1024;

// How long a file body may take. Documents, sign-in and the update check have
// a total limit per request; a file body has none, since a 38 MiB client JAR
// on a slow line may need many minutes. It has a connect limit instead, and a
// stall limit: it fails when fewer than stall_bytes_per_second arrive over
// stall_time. 30 s to connect is ten times a slow handshake and libcurl's own
// default is 300 s; 10 bytes a second over 30 s is a line that has stopped.
// A body counts together with the other bodies from its host
// (stall_watch.h), since a server may leave some streams waiting while it
// sends the others; a body that stops dead while nothing else arrives from
// its host fails about 30 s later (the engine looks at least once a second).
struct FileLimits {
    std::chrono::seconds connect;
    long stall_bytes_per_second;
    std::chrono::seconds stall_time;
};
inline constexpr FileLimits FILE_LIMITS{std::chrono::seconds(30), 10, std::chrono::seconds(30)};
