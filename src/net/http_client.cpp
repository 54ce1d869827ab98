#include "net/http_client.h"

#include <curl/curl.h>

#include <mutex>

#include "core/embedded.h"
#include "core/version.h"

KORVANE_EMBEDDED(ca_bundle)

namespace {

const std::string USER_AGENT = "KorvaneClient-Launcher/" + std::string(LAUNCHER_VERSION);

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using SlistPtr = std::unique_ptr<curl_slist, SlistDeleter>;

// libcurl wants one global initialisation before handles are made from threads.
void global_init_once() {
    static std::once_flag flag;
    std::call_once(flag, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Never throws into libcurl: a failed append aborts the transfer instead.
size_t append_body(char* data, size_t size, size_t count, void* user) {
    auto* body = static_cast<std::string*>(user);
    try {
        body->append(data, size * count);
    } catch (...) {
        return 0;
    }
    return size * count;
}

SlistPtr header_list(const HttpHeaders& headers, bool is_post) {
    curl_slist* list = nullptr;
    for (const auto& [name, value] : headers) list = curl_slist_append(list, (name + ": " + value).c_str());
    // Send bodies at once instead of waiting for a 100-continue.
    if (is_post) list = curl_slist_append(list, "Expect:");
    return SlistPtr(list);
}

}  // namespace

struct HttpClient::Handle {
    std::unique_ptr<CURL, CurlDeleter> curl;
    char error[CURL_ERROR_SIZE] = {};

    std::expected<HttpResponse, std::string> perform(const std::string& url, const HttpHeaders& headers,
                                                      const std::string_view* post_body) {
        CURL* h = curl.get();
        SlistPtr list = header_list(headers, post_body != nullptr);
        HttpResponse response;
        error[0] = '\0';
        curl_easy_setopt(h, CURLOPT_URL, url.c_str());
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, list.get());
        curl_easy_setopt(h, CURLOPT_WRITEDATA, static_cast<void*>(&response.body));
        if (post_body != nullptr) {
            curl_easy_setopt(h, CURLOPT_POST, 1L);
            curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(post_body->size()));
            curl_easy_setopt(h, CURLOPT_POSTFIELDS, post_body->data());
        } else {
            curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
        }
        CURLcode code = curl_easy_perform(h);
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, nullptr);
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, nullptr);
        if (code != CURLE_OK) return std::unexpected(error[0] != '\0' ? std::string(error) : curl_easy_strerror(code));
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response.status);
        return response;
    }
};

HttpClient::HttpClient(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
HttpClient::~HttpClient() = default;
HttpClient::HttpClient(HttpClient&&) noexcept = default;
HttpClient& HttpClient::operator=(HttpClient&&) noexcept = default;

std::expected<HttpResponse, std::string> HttpClient::get(const std::string& url, const HttpHeaders& headers) {
    return handle_->perform(url, headers, nullptr);
}

std::expected<HttpResponse, std::string> HttpClient::post(const std::string& url, std::string_view body,
                                                          const HttpHeaders& headers) {
    return handle_->perform(url, headers, &body);
}

std::expected<HttpClient, std::string> http_client(std::chrono::seconds total_timeout) {
    global_init_once();
    auto handle = std::make_unique<HttpClient::Handle>();
    handle->curl.reset(curl_easy_init());
    CURL* h = handle->curl.get();
    if (h == nullptr) return std::unexpected("failed to build HTTP client");

    auto ca = ca_bundle();
    curl_blob blob{const_cast<unsigned char*>(ca.data()), ca.size(), CURL_BLOB_NOCOPY};
    bool ok = curl_easy_setopt(h, CURLOPT_USERAGENT, USER_AGENT.c_str()) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_TIMEOUT, static_cast<long>(total_timeout.count())) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_CAINFO_BLOB, &blob) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_ERRORBUFFER, handle->error) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, append_body) == CURLE_OK;
    if (!ok) return std::unexpected("failed to build HTTP client");
    return HttpClient(std::move(handle));
}
