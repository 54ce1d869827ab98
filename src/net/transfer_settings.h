#pragma once
#include <curl/curl.h>

#include <chrono>
#include <expected>
#include <memory>
#include <stop_token>
#include <string>
#include <variant>

#include "net/body_file.h"
#include "net/connection_gate.h"
#include "net/http_types.h"
#include "net/proxy_choice.h"
#include "net/resend_rule.h"
#include "net/tls_roots.h"

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using SlistPtr = std::unique_ptr<curl_slist, SlistDeleter>;

// What every transfer of one client shares.
struct TransferSettings {
    const std::stop_token* stop = nullptr;  // the client's run's, watched while a transfer runs
    std::shared_ptr<const TrustedRoots> roots;  // parsed once per process, see tls_roots.h
    CURLSH* share = nullptr;                // TLS sessions, so a fresh connection resumes one
    HttpConcurrency concurrency;
    std::shared_ptr<ProxyChoice> proxy;     // the run's, see proxy_choice.h
    ConnectionGate* gate = nullptr;         // the engine's, asked before each new connection
};

// The time a transfer may take: a total limit for documents, or for a file
// body a connect limit and a stall limit (fewer than stall_bytes_per_second
// over stall_time), so a slow line that keeps flowing is never cut.
struct TransferLimits {
    std::chrono::seconds total{0};
    std::chrono::seconds connect{0};
    long stall_bytes_per_second = 0;
    std::chrono::seconds stall_time{0};
};
TransferLimits total_limit(std::chrono::seconds total);
TransferLimits file_limits(const FileLimits& limits);

// One request on its own easy handle. Every request gets a fresh handle, since
// libcurl counts its own resends on the handle across all its requests
// (RESENDS_ARE_COUNTED_PER_HANDLE_ACROSS_REQUESTS in curl_facts.h).
struct Transfer {
    std::unique_ptr<CURL, CurlDeleter> easy;
    char error[CURL_ERROR_SIZE] = {};
    const void* owner = nullptr;  // who waits for it: a client's requests or one file fetcher
    std::size_t id = 0;
    std::string url;  // as asked for
    const std::stop_token* stop = nullptr;
    ConnectionGate* gate = nullptr;  // nullptr: never held back
    std::string origin;  // of the URL asked for, see connection_origin
    bool connection_only = false;  // ends before its request goes: it only sets up its connection
    Resends resends = Resends::for_get();
    // A document's body is kept in memory; a file's is streamed into the file
    // (emplaced by its fetcher), and only when the answer is a 2xx.
    std::variant<std::string, BodyFile> body;
    SlistPtr headers;

    long status() const;
    // The origin of the address the transfer is at now, after any redirect.
    std::string current_origin() const;
    // libcurl's words, or RUN_STOPPED when the run's stop request ended it.
    std::string failure_text(CURLcode code) const;
    // Whether the transfer, ended with `code`, goes again (resend_rule.h); when
    // it does, its handle is ready to be added to the multi handle again.
    bool prepare_resend(CURLcode code);
};

// A transfer with every setting of the client and the given limits, for the
// given URL; fails with "failed to set up HTTP request" when libcurl refuses a setting.
std::expected<std::unique_ptr<Transfer>, std::string> configured_transfer(const TransferSettings& settings,
                                                                          const TransferLimits& limits,
                                                                          const std::string& url);
