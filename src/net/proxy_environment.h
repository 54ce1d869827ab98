#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The proxy variables, read as libcurl reads them when a transfer names no
// proxy of its own: for "http" only http_proxy; for any other scheme
// {scheme}_proxy, then its upper-case form; then all_proxy and ALL_PROXY.
// An empty value counts as not set. no_proxy (or NO_PROXY) names hosts that
// go direct: "*" for all, or names matching the host or a domain it is in.

struct EnvironmentProxy {
    std::string proxy;     // the value as libcurl takes it
    std::string variable;  // the variable it came from
};

// Whether a variable names a proxy for some scheme: then the variables decide
// every transfer and the system's setting is not asked.
bool environment_names_proxy();

// The proxy for an address of the scheme and host; nothing when none is named
// or no_proxy lets the host go direct.
std::optional<EnvironmentProxy> environment_proxy(std::string_view scheme, std::string_view host);

// no_proxy's entries as glob patterns: "example.com" gives "example.com" and
// "*.example.com", as libcurl matches the domain too.
std::vector<std::string> environment_bypass_patterns();
