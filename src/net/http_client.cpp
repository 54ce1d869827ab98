#include "net/http_client.h"

#include "core/run_stop.h"
#include "net/http_engine.h"
#include "net/web_address.h"

namespace {

SlistPtr header_list(const HttpHeaders& headers, bool is_post) {
    curl_slist* list = nullptr;
    for (const auto& [name, value] : headers) list = curl_slist_append(list, (name + ": " + value).c_str());
    // Send bodies at once instead of waiting for a 100-continue.
    if (is_post) list = curl_slist_append(list, "Expect:");
    return SlistPtr(list);
}

}  // namespace

HttpClient::HttpClient(std::unique_ptr<HttpEngine> engine, std::chrono::seconds total_timeout)
    : engine_(std::move(engine)), total_timeout_(total_timeout) {}
HttpClient::~HttpClient() = default;
HttpClient::HttpClient(HttpClient&&) noexcept = default;
HttpClient& HttpClient::operator=(HttpClient&&) noexcept = default;

std::expected<HttpResponse, std::string> HttpClient::get(const std::string& url, const HttpHeaders& headers) {
    return perform(url, headers, nullptr);
}

std::expected<HttpResponse, std::string> HttpClient::post(const std::string& url, std::string_view body,
                                                          const HttpHeaders& headers) {
    return perform(url, headers, &body);
}

void HttpClient::connect_ahead(const std::string& url, const std::stop_token& enough) {
    if (!engine_->tuning().connect_ahead || !url.starts_with("https://") || !engine_->concurrency().http2 ||
        engine_->stop().stop_requested() || refused_address(url) || !engine_->settings().proxy->route_known(url)) {
        return;
    }
    auto configured = configured_transfer(engine_->settings(), total_limit(total_timeout_), url);
    if (configured) engine_->connect_ahead(std::move(*configured), enough);
}

const std::stop_token& HttpClient::stop() const { return engine_->stop(); }

const CurlTuning& HttpClient::tuning() const { return engine_->tuning(); }

std::optional<GameProxy> HttpClient::game_proxy() { return engine_->settings().proxy->game_proxy(); }

const std::vector<FailedRequest>& HttpClient::failed_requests() const { return engine_->failed_requests(); }

// One request at a time, in memory, waited for here.
std::expected<HttpResponse, std::string> HttpClient::perform(const std::string& url, const HttpHeaders& headers,
                                                             const std::string_view* post_body) {
    if (engine_->stop().stop_requested()) return std::unexpected(std::string(RUN_STOPPED));
    if (auto refused = refused_address(url)) return std::unexpected(std::move(*refused));
    auto configured = configured_transfer(engine_->settings(), total_limit(total_timeout_), url);
    if (!configured) return std::unexpected(std::move(configured.error()));
    std::unique_ptr<Transfer> transfer = std::move(*configured);
    CURL* h = transfer->easy.get();
    transfer->owner = this;
    transfer->headers = header_list(headers, post_body != nullptr);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, transfer->headers.get());
    if (post_body != nullptr) {
        transfer->resends = Resends::none();
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(post_body->size()));
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, post_body->data());
    }
    if (auto launched = engine_->launch(std::move(transfer)); !launched) return std::unexpected(launched.error());
    auto ended = engine_->wait(this);
    // The engine hands back every launched transfer, so this is a fault of the engine's.
    if (ended.empty()) return std::unexpected("HTTP request ended without a result");
    auto& [done, code] = ended.front();
    if (code != CURLE_OK) return std::unexpected(done->failure_text(code));
    return HttpResponse{.status = done->status(), .body = std::move(std::get<std::string>(done->body))};
}

#ifdef KORVANE_TEST_HOOKS
void HttpClient::set_concurrency(const HttpConcurrency& concurrency) { engine_->set_concurrency(concurrency); }
void HttpClient::set_file_limits(const FileLimits& limits) { engine_->set_file_limits(limits); }
#endif

std::expected<HttpClient, std::string> http_client(std::chrono::seconds total_timeout, std::stop_token stop,
                                                   ProxyHintSink on_proxy_failure) {
    auto engine = HttpEngine::create(std::move(stop), curl_tuning(running_curl_version()));
    // A first transfer shows at once whether libcurl takes every setting.
    if (!engine || !configured_transfer(engine->settings(), total_limit(total_timeout), "https://localhost/")) {
        return std::unexpected("failed to build HTTP client");
    }
    // After the first transfer, which goes nowhere and needs no proxy.
    engine->set_proxy(std::make_shared<ProxyChoice>(std::move(on_proxy_failure)));
    return HttpClient(std::move(engine), total_timeout);
}
