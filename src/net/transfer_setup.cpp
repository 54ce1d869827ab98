#include "core/version.h"
#include "net/http_engine.h"
#include "net/proxy_transfer.h"

// The one place a transfer's libcurl options are set, from its request and
// the engine's settings.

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
    return static_cast<const Transfer*>(user)->engine->stop().stop_requested() ? 1 : 0;
}

SlistPtr header_list(const HttpHeaders& headers, bool is_post) {
    curl_slist* list = nullptr;
    for (const auto& [name, value] : headers) list = curl_slist_append(list, (name + ": " + value).c_str());
    // Send bodies at once instead of waiting for a 100-continue.
    if (is_post) list = curl_slist_append(list, "Expect:");
    return SlistPtr(list);
}

// The time a transfer may take: a total limit for documents, or for a file
// body a connect limit here and the engine's stall watch (stall_watch.h), so
// a slow line that keeps flowing is never cut (FileLimits).
bool apply_limits(CURL* h, std::chrono::seconds total, const FileLimits* file) {
    const long connect = file != nullptr ? static_cast<long>(file->connect.count()) : 0L;
    return curl_easy_setopt(h, CURLOPT_TIMEOUT, file != nullptr ? 0L : static_cast<long>(total.count())) == CURLE_OK &&
           curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, connect) == CURLE_OK;
}

// The part of a client's concurrency that each transfer carries. libcurl's own
// default offers HTTP/2 over TLS where it was built with HTTP/2.
bool apply_concurrency(CURL* h, const HttpConcurrency& concurrency) {
    const long version = concurrency.http2 ? CURL_HTTP_VERSION_NONE : CURL_HTTP_VERSION_1_1;
    return curl_easy_setopt(h, CURLOPT_HTTP_VERSION, version) == CURLE_OK &&
           curl_easy_setopt(h, CURLOPT_PIPEWAIT, concurrency.pipewait ? 1L : 0L) == CURLE_OK;
}

bool apply_headers_and_body(CURL* h, Transfer& transfer, bool is_post) {
    return curl_easy_setopt(h, CURLOPT_HTTPHEADER, transfer.headers.get()) == CURLE_OK &&
           (!is_post ||
            (curl_easy_setopt(h, CURLOPT_POST, 1L) == CURLE_OK &&
             curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer.post_body.size())) ==
                 CURLE_OK &&
             curl_easy_setopt(h, CURLOPT_POSTFIELDS, transfer.post_body.data()) == CURLE_OK));
}

}  // namespace

// Asked for each new connection after its socket is made and before it
// connects. A refusal ends the transfer before it connects
// (REFUSED_SOCKET_ENDS_THE_TRANSFER_BEFORE_IT_CONNECTS in curl_facts.h), and
// the engine holds it back until the connection being opened is up.
int HttpEngine::open_when_gate_lets(void* user, curl_socket_t, curlsocktype purpose) {
    auto* transfer = static_cast<Transfer*>(user);
    if (purpose != CURLSOCKTYPE_IPCXN) return CURL_SOCKOPT_OK;
    return transfer->engine->gate_.may_open(transfer->number, transfer->current_origin()) ? CURL_SOCKOPT_OK
                                                                                   : CURL_SOCKOPT_ERROR;
}

// Called when the transfer has a connection, made or reused, before its
// request goes; a transfer that only sets up its connection ends here, and its
// HTTP/2 connection stays for the next request
// (ABORTED_PRE_REQUEST_KEEPS_ITS_HTTP2_CONNECTION in curl_facts.h).
int HttpEngine::before_request(void* user, char*, char*, int, int local_port) {
    auto* transfer = static_cast<Transfer*>(user);
    if (transfer->gated) transfer->engine->gate_.connected(transfer->number, transfer->current_origin(), local_port);
    return transfer->connection_only ? CURL_PREREQFUNC_ABORT : CURL_PREREQFUNC_OK;
}

std::expected<std::unique_ptr<Transfer>, std::string> HttpEngine::transfer_for(Request request) {
    const auto refused = std::unexpected(std::string("failed to set up HTTP request"));
    auto transfer = std::make_unique<Transfer>();
    transfer->engine = this;
    transfer->number = ++transfers_made_;
    // A transfer that is not to wait for a shared connection is never held back either.
    transfer->gated = tuning_.gate && concurrency_.pipewait;
    transfer->owner = request.owner;
    transfer->id = request.id;
    transfer->url = std::move(request.url);
    transfer->origin = connection_origin(transfer->url.c_str());
    transfer->resends = request.resends;
    const bool is_post = request.post_body.has_value();
    if (is_post) transfer->post_body = std::move(*request.post_body);
    if (request.file) transfer->body.emplace<BodyFile>(std::move(*request.file));
    const FileLimits* file = request.file ? &file_limits_ : nullptr;
    transfer->headers = header_list(request.headers, is_post);
    transfer->easy.reset(curl_easy_init());
    CURL* h = transfer->easy.get();
    if (h == nullptr) return refused;
    Transfer* self = transfer.get();
    const std::string& url = transfer->url;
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
        trust_roots(h, *roots_) &&
        curl_easy_setopt(h, CURLOPT_SHARE, share_.get()) == CURLE_OK &&
        curl_easy_setopt(h, CURLOPT_ERRORBUFFER, self->error) == CURLE_OK &&
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, receive_body) == CURLE_OK &&
        curl_easy_setopt(h, CURLOPT_WRITEDATA, self) == CURLE_OK &&
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, abort_when_stopped) == CURLE_OK &&
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, self) == CURLE_OK &&
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, stop_.stop_possible() ? 0L : 1L) == CURLE_OK &&
        apply_limits(h, total_limit_, file) && apply_concurrency(h, concurrency_) &&
        apply_headers_and_body(h, *self, is_post) &&
        curl_easy_setopt(h, CURLOPT_PREREQFUNCTION, before_request) == CURLE_OK &&
        curl_easy_setopt(h, CURLOPT_PREREQDATA, self) == CURLE_OK &&
        (!self->gated || (curl_easy_setopt(h, CURLOPT_SOCKOPTFUNCTION, open_when_gate_lets) == CURLE_OK &&
                          curl_easy_setopt(h, CURLOPT_SOCKOPTDATA, self) == CURLE_OK)) &&
        (proxy_ == nullptr || route_through_proxy(h, *proxy_, url));
    if (!ok) return refused;
    return transfer;
}

// Set as it joins the multi handle, when the engine knows whether its host
// multiplexes (HttpEngine::admit).
bool HttpEngine::set_receive_buffer(Transfer& transfer, bool multiplexed) {
    const long bytes = multiplexed ? MULTIPLEXED_RECEIVE_BUFFER_BYTES : CURL_DEFAULT_RECEIVE_BUFFER_BYTES;
    return curl_easy_setopt(transfer.easy.get(), CURLOPT_BUFFERSIZE, bytes) == CURLE_OK;
}

// Set as it joins the multi handle, since the gate decides it then.
bool HttpEngine::set_fresh_connect(Transfer& transfer, bool fresh) {
    return curl_easy_setopt(transfer.easy.get(), CURLOPT_FRESH_CONNECT, fresh ? 1L : 0L) == CURLE_OK;
}
