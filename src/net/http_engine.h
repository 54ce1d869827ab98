#pragma once
#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "net/connection_gate.h"
#include "net/curl_facts.h"
#include "net/failed_request.h"
#include "net/http_types.h"
#include "net/proxy_choice.h"
#include "net/request.h"
#include "net/stall_watch.h"
#include "net/tls_roots.h"
#include "net/transfer.h"

// Makes and drives a client's transfers: each request (request.h) becomes a
// transfer whose libcurl options are all set by the engine
// (transfer_setup.cpp), run on one multi handle, whose connection cache is
// therefore shared by all of them. Each transfer belongs to an owner (the
// client's own requests, or one file fetcher), and a wait hands back only the
// owner's ended transfers: those of other owners that end meanwhile are kept
// for their own wait, so no caller ever loses another's result. A run's stop
// request ends every running transfer at once. A transfer to a host whose
// next HTTP/2 connection is being opened waits off the multi handle until it
// is up (connection_gate.h), where the libcurl it runs on allows the gate
// (curl_facts.h); the gate is driven only by the engine and its transfers'
// callbacks. Used by one thread at a time (checked in test builds).
class HttpEngine {
public:
    // Nothing when libcurl refuses a handle or a setting of a first transfer,
    // made at once to find out; `total_limit` is each document's.
    static std::unique_ptr<HttpEngine> create(std::stop_token stop, const CurlTuning& tuning,
                                              std::chrono::seconds total_limit);
    ~HttpEngine();
    HttpEngine(const HttpEngine&) = delete;
    HttpEngine& operator=(const HttpEngine&) = delete;

    struct Ended {
        std::unique_ptr<Transfer> transfer;
        CURLcode code;
    };

    const std::stop_token& stop() const { return stop_; }
    const CurlTuning& tuning() const { return tuning_; }
    const HttpConcurrency& concurrency() const { return concurrency_; }
    // Not while a transfer runs; an in_flight of 0 counts as 1.
    void set_concurrency(const HttpConcurrency& concurrency);
    void set_file_limits(const FileLimits& limits);
    void set_proxy(std::shared_ptr<ProxyChoice> proxy) { proxy_ = std::move(proxy); }
    // The proxy the run gives the game; nothing when it goes direct.
    std::optional<GameProxy> game_proxy() { return proxy_->game_proxy(); }

    // Starts the request, unless the run is stopped (RUN_STOPPED), its address
    // is refused (web_address.h) or libcurl refuses a setting ("failed to set
    // up HTTP request") or the transfer.
    std::expected<void, std::string> start(Request request);
    // Blocks until at least one of the owner's transfers has ended and returns
    // every one that has (nothing when none of them is running), or until
    // `enough` is requested from another thread, which may give nothing.
    std::vector<Ended> wait(const void* owner, const std::stop_token& enough = {});
    // Takes a transfer of the owner off the multi handle, or out of those
    // ended and not yet waited for; nullptr when there is none with that id.
    std::unique_ptr<Transfer> detach(const void* owner, std::size_t id);
    // Sets up a connection for the request's URL, as HttpClient::connect_ahead
    // says: a transfer marked to end in its pre-request callback, driven until
    // it has ended or `enough` is requested; it then goes on with the later
    // transfers. Such a transfer's end is never handed out, and neither its
    // failure nor its proxy's is reported.
    void connect_ahead(Request request, const std::stop_token& enough);
    // Every handed-out transfer that failed or was answered outside 200..299,
    // in the order they ended.
    const std::vector<FailedRequest>& failed_requests() const { return failed_; }

private:
    HttpEngine() = default;
    std::expected<std::unique_ptr<Transfer>, std::string> transfer_for(Request request);
    static bool set_fresh_connect(Transfer& transfer, bool fresh);
    // The receive buffer for a transfer to a host that multiplexes, or libcurl's own default.
    static bool set_receive_buffer(Transfer& transfer, bool multiplexed);
    static int open_when_gate_lets(void* user, curl_socket_t socket, curlsocktype purpose);
    static int before_request(void* user, char* primary_ip, char* local_ip, int primary_port, int local_port);
    void drive();
    void end_all(CURLcode code, const char* text);
    // Ends the file bodies that have stalled (stall_watch.h); whether it ended any.
    bool end_stalled();
    std::unique_ptr<Transfer> take(CURL* easy);
    CURLMcode admit(std::unique_ptr<Transfer>& transfer);
    void release_held();
    void learn_multiplexing(const Transfer& transfer);
    void note_end(const Transfer& transfer, CURLcode code);

    struct MultiDeleter {
        void operator()(CURLM* handle) const { curl_multi_cleanup(handle); }
    };
    struct ShareDeleter {
        void operator()(CURLSH* handle) const { curl_share_cleanup(handle); }
    };
    // Wakes the multi handle out of its wait, from the thread that asks the
    // run to stop (or a wait to end), so the request is seen at once.
    struct WakeMulti {
        CURLM* multi;
        void operator()() const noexcept { curl_multi_wakeup(multi); }
    };

    std::unique_ptr<CURLSH, ShareDeleter> share_;
    std::unique_ptr<CURLM, MultiDeleter> multi_;
    std::stop_token stop_;
    std::shared_ptr<const TrustedRoots> roots_;  // parsed once per process, see tls_roots.h
    std::shared_ptr<ProxyChoice> proxy_;         // the run's, see proxy_choice.h
    HttpConcurrency concurrency_;
    CurlTuning tuning_;
    std::chrono::seconds total_limit_{0};
    FileLimits file_limits_ = FILE_LIMITS;
    // Declared after the multi handle, so it goes first: its end waits for a
    // wake-up in progress on another thread.
    std::optional<std::stop_callback<WakeMulti>> wake_on_stop_;
    ConnectionGate gate_;
    TransferNumber transfers_made_ = 0;  // the last number given to a transfer
    StallWatch stall_watch_;
    StallWatch::Clock::time_point next_stall_check_{};
    std::map<CURL*, std::unique_ptr<Transfer>> running_;
    // Off the multi handle until their host's new connection is up, each
    // with the origin it waits for.
    std::vector<std::pair<std::string, std::unique_ptr<Transfer>>> held_;
    std::vector<Ended> ended_;
    std::vector<FailedRequest> failed_;
    bool answered_ = false;  // a transfer has had an answer from a server
    std::atomic<bool> in_use_ = false;  // while a thread is inside a call
};
