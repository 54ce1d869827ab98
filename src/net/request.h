#pragma once
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "net/http_types.h"
#include "net/resend_rule.h"

// One request as its caller describes it, handed to the engine
// (HttpEngine::start), which makes and runs the transfer. The body of the
// answer goes into memory, or, when `file` is given, into that file (only
// for a 2xx answer). A request into a file runs under the file limits
// (FileLimits), any other under the client's total limit.
struct Request {
    std::string url;
    HttpHeaders headers;
    std::optional<std::string> post_body;  // sent as a POST; none: a GET
    std::optional<std::filesystem::path> file;
    Resends resends = Resends::for_get();
    const void* owner = nullptr;  // who waits for it: a client's requests or one file fetcher
    std::size_t id = 0;           // told apart by its owner
};

// A GET into memory.
inline Request get_request(std::string url) {
    Request request;
    request.url = std::move(url);
    return request;
}
