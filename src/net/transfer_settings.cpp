#include "net/transfer_settings.h"

#include "core/run_stop.h"
#include "core/version.h"
#include "net/proxy_transfer.h"

namespace {

// libcurl copies string options, so the text needs to live only for the call.
std::string user_agent() { return "KorvaneClient-Launcher/" + std::string(LAUNCHER_VERSION); }

// The protocols libcurl may speak, for the first request and for every
// redirect; addresses are also checked before a request starts (web_address.h).
#ifdef KORVANE_TEST_HOOKS
constexpr const char* WEB_PROTOCOLS = "http,https";
#else
constexpr const char* WEB_PROTOCOLS = "https";
#endif

// Never throws into libcurl: a failed append or write aborts the transfer instead.
size_t receive_body(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const std::string_view bytes(data, size * count);
    if (auto* memory = std::get_if<std::string>(&transfer->body)) {
        try {
            memory->append(bytes);
        } catch (...) {
            return 0;
        }
        return bytes.size();
    }
    const long status = transfer->status();
    if (status < 200 || status > 299) return bytes.size();
    return std::get_if<BodyFile>(&transfer->body)->write(bytes) ? bytes.size() : 0;
}

// Asked by libcurl at least once a second while a transfer runs, and whenever
// the multi handle is woken; a non-zero answer aborts the transfer.
int abort_when_stopped(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const Transfer*>(user)->stop->stop_requested() ? 1 : 0;
}

// Asked for each new connection after its socket is made and before it
// connects. A refusal ends the transfer before it connects
// (REFUSED_SOCKET_ENDS_THE_TRANSFER_BEFORE_IT_CONNECTS in curl_facts.h), and
// the engine holds it back until the connection being opened is up.
int open_when_gate_lets(void* user, curl_socket_t, curlsocktype purpose) {
    auto* transfer = static_cast<Transfer*>(user);
    if (purpose != CURLSOCKTYPE_IPCXN) return CURL_SOCKOPT_OK;
    return transfer->gate->may_open(transfer, transfer->current_origin()) ? CURL_SOCKOPT_OK : CURL_SOCKOPT_ERROR;
}

// Called when the transfer has a connection, made or reused, before its
// request goes; a transfer that only sets up its connection ends here, and its
// HTTP/2 connection stays for the next request
// (ABORTED_PRE_REQUEST_KEEPS_ITS_HTTP2_CONNECTION in curl_facts.h).
int before_request(void* user, char*, char*, int, int local_port) {
    auto* transfer = static_cast<Transfer*>(user);
    if (transfer->gate != nullptr) transfer->gate->connected(transfer, transfer->current_origin(), local_port);
    return transfer->connection_only ? CURL_PREREQFUNC_ABORT : CURL_PREREQFUNC_OK;
}

bool apply_gate(CURL* h, Transfer* transfer) {
    return curl_easy_setopt(h, CURLOPT_PREREQFUNCTION, before_request) == CURLE_OK &&
           curl_easy_setopt(h, CURLOPT_PREREQDATA, transfer) == CURLE_OK &&
           (transfer->gate == nullptr ||
            (curl_easy_setopt(h, CURLOPT_SOCKOPTFUNCTION, open_when_gate_lets) == CURLE_OK &&
             curl_easy_setopt(h, CURLOPT_SOCKOPTDATA, transfer) == CURLE_OK));
}

bool apply_limits(CURL* h, const TransferLimits& limits) {
    return curl_easy_setopt(h, CURLOPT_TIMEOUT, static_cast<long>(limits.total.count())) == CURLE_OK &&
           curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, static_cast<long>(limits.connect.count())) == CURLE_OK &&
           curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, limits.stall_bytes_per_second) == CURLE_OK &&
           curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.stall_time.count())) == CURLE_OK;
}

// The part of a client's concurrency that each transfer carries. libcurl's own
// default offers HTTP/2 over TLS where it was built with HTTP/2.
bool apply_concurrency(CURL* h, const HttpConcurrency& concurrency) {
    const long version = concurrency.http2 ? CURL_HTTP_VERSION_NONE : CURL_HTTP_VERSION_1_1;
    return curl_easy_setopt(h, CURLOPT_HTTP_VERSION, version) == CURLE_OK &&
           curl_easy_setopt(h, CURLOPT_PIPEWAIT, concurrency.pipewait ? 1L : 0L) == CURLE_OK;
}

}  // namespace

TransferLimits total_limit(std::chrono::seconds total) { return TransferLimits{.total = total}; }

TransferLimits file_limits(const FileLimits& limits) {
    return TransferLimits{.connect = limits.connect,
                          .stall_bytes_per_second = limits.stall_bytes_per_second,
                          .stall_time = limits.stall_time};
}

long Transfer::status() const {
    long code = 0;
    curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &code);
    return code;
}

std::string Transfer::current_origin() const {
    // Asked before every request: only a redirected transfer has its address parsed again.
    long redirects = 0;
    curl_easy_getinfo(easy.get(), CURLINFO_REDIRECT_COUNT, &redirects);
    if (redirects == 0) return origin;
    char* url = nullptr;
    curl_easy_getinfo(easy.get(), CURLINFO_EFFECTIVE_URL, &url);
    return connection_origin(url != nullptr ? url : "");
}

std::string Transfer::failure_text(CURLcode code) const {
    if (code == CURLE_ABORTED_BY_CALLBACK && stop->stop_requested()) return std::string(RUN_STOPPED);
    return error[0] != '\0' ? std::string(error) : std::string(curl_easy_strerror(code));
}

bool Transfer::prepare_resend(CURLcode code) {
    long header_bytes = 0;
    curl_easy_getinfo(easy.get(), CURLINFO_HEADER_SIZE, &header_bytes);
    if (!resends.take(code, header_bytes)) return false;
    error[0] = '\0';
    return true;
}

std::expected<std::unique_ptr<Transfer>, std::string> configured_transfer(const TransferSettings& settings,
                                                                          const TransferLimits& limits,
                                                                          const std::string& url) {
    const auto refused = std::unexpected(std::string("failed to set up HTTP request"));
    auto transfer = std::make_unique<Transfer>();
    transfer->stop = settings.stop;
    // A transfer that is not to wait for a shared connection is never held back either.
    transfer->gate = settings.concurrency.pipewait ? settings.gate : nullptr;
    transfer->url = url;
    transfer->origin = connection_origin(url.c_str());
    transfer->easy.reset(curl_easy_init());
    CURL* h = transfer->easy.get();
    if (h == nullptr) return refused;
    void* self = transfer.get();
    const bool ok =
        curl_easy_setopt(h, CURLOPT_URL, url.c_str()) == CURLE_OK &&
        curl_easy_setopt(h, CURLOPT_USERAGENT, user_agent().c_str()) == CURLE_OK &&
        curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, WEB_PROTOCOLS) == CURLE_OK &&
        curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, WEB_PROTOCOLS) == CURLE_OK &&
        curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
        curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L) == CURLE_OK &&
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
        // An aborted name lookup leaves its resolver thread behind instead of
        // joining it, so a stopped run never waits for a lookup that hangs.
        curl_easy_setopt(h, CURLOPT_QUICK_EXIT, 1L) == CURLE_OK &&
        trust_roots(h, *settings.roots) &&
        (settings.share == nullptr || curl_easy_setopt(h, CURLOPT_SHARE, settings.share) == CURLE_OK) &&
        curl_easy_setopt(h, CURLOPT_ERRORBUFFER, transfer->error) == CURLE_OK &&
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, receive_body) == CURLE_OK &&
        curl_easy_setopt(h, CURLOPT_WRITEDATA, self) == CURLE_OK &&
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, abort_when_stopped) == CURLE_OK &&
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, self) == CURLE_OK &&
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, settings.stop->stop_possible() ? 0L : 1L) == CURLE_OK &&
        apply_limits(h, limits) && apply_concurrency(h, settings.concurrency) && apply_gate(h, transfer.get()) &&
        (settings.proxy == nullptr || route_through_proxy(h, *settings.proxy, url));
    if (!ok) return refused;
    return transfer;
}
