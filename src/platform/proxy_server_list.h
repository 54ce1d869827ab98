#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Windows' proxy texts, read the same way for the user's fixed proxy and for
// the answer of a PAC script; plain text, so every form is tested on Linux.

// The proxy for a scheme ("http", "https") from a ProxyServer text in any of
// its forms: "host:port" for every scheme; "http=host:port;https=host:port";
// entries with a proxy scheme ("https=http://host:port"); "socks=host:port",
// which Windows uses as a SOCKS 4 proxy for schemes without their own entry.
// The result is libcurl's form with the port always written (80 when none is
// given, as Windows takes it); nothing when the text names no proxy for it.
std::optional<std::string> proxy_for_scheme(std::string_view proxy_server, std::string_view scheme);

// Whether a host goes direct by a ProxyBypass text: entries separated by ";",
// "," or blanks, "*" matching any run of characters, case-insensitive;
// "<local>" matches a host name without a dot.
bool bypassed(std::string_view host, std::string_view proxy_bypass);

// The entries of a ProxyBypass text as glob patterns, without "<local>",
// which a glob cannot express.
std::vector<std::string> bypass_glob_patterns(std::string_view proxy_bypass);
