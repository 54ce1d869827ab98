#pragma once
#include <optional>
#include <string>
#include <string_view>

// What the browser's redirect to the loopback server carries.
struct RedirectRequest {
    std::string path;  // the request target before any "?"; empty without a target
    std::optional<std::string> code;
    std::optional<std::string> state;
    std::optional<std::string> error_message;  // "error_description", else "error"
};

// Reads the request line (the text up to the first line feed) of an HTTP
// request. The query is form-encoded: in values "+" is a blank and "%xx" a
// byte, unless decoding gives invalid UTF-8, which keeps the value as sent. A later "code" or "state" replaces an earlier one; an
// "error_description" wins over an "error" in either order.
RedirectRequest parse_redirect_request(std::string_view request);
