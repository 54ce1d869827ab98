#pragma once
#include <chrono>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Blocking HTTP over libcurl for worker threads. One client per run: its one
// curl handle is reused for every request, so connections are kept alive.
// Every request carries the launcher's user agent, the client's total time-out,
// follows at most 10 redirects, honours the proxy variables and verifies TLS
// against the embedded root list. Transport failures come back in libcurl's words.

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpResponse {
    long status = 0;
    std::string body;
};

class HttpClient {
public:
    ~HttpClient();
    HttpClient(HttpClient&&) noexcept;
    HttpClient& operator=(HttpClient&&) noexcept;

    std::expected<HttpResponse, std::string> get(const std::string& url, const HttpHeaders& headers = {});
    std::expected<HttpResponse, std::string> post(const std::string& url, std::string_view body,
                                                  const HttpHeaders& headers);

    struct Handle;  // owns the curl handle; defined in the .cpp

private:
    friend std::expected<HttpClient, std::string> http_client(std::chrono::seconds total_timeout);
    explicit HttpClient(std::unique_ptr<Handle> handle);
    std::unique_ptr<Handle> handle_;
};

inline constexpr std::chrono::seconds SIGNIN_TIMEOUT{30};
inline constexpr std::chrono::seconds INSTALL_TIMEOUT{120};
inline constexpr std::chrono::seconds UPDATE_TIMEOUT{10};

// Fails only with "failed to build HTTP client".
std::expected<HttpClient, std::string> http_client(std::chrono::seconds total_timeout);

// "404 Not Found"; a code without a standard phrase gives "599 <unknown status code>".
std::string status_text(long status);
