#pragma once
#include <optional>
#include <string>

// The scheme, host and port of an address, as libcurl parses it (curl_url).
struct UrlParts {
    std::string scheme, host, port;
    // "https://host:443": how the connection gate and the proxy choice know a host.
    std::string origin() const { return scheme + "://" + host + ":" + port; }
};

// The parts of a web address, the port stated or the scheme's own; nothing
// for text that is no address. For a proxy's address (proxy = true): without a
// scheme "http", as libcurl takes it, and without a port libcurl's proxy port
// 1080.
std::optional<UrlParts> url_parts(const std::string& url, bool proxy = false);
