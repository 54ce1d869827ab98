#pragma once
#include <chrono>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <system_error>
#include <vector>

#include "net/http_client.h"
#include "platform/sha1.h"

class HttpEngine;

// How one GET ended: a failure (libcurl's words, or the file system's text
// when the file could not be written, with its error as the cause) or the
// final status; for a file's 2xx answer the SHA-1 of the body written, for a
// document its body, whatever the status.
struct FileGetResult {
    std::size_t id = 0;
    long status = 0;
    std::optional<std::string> failure;
    std::error_code cause;
    std::optional<Sha1Digest> sha1;
    std::string document;
};

// Concurrent GETs on a client whose bodies stream into files, under the file
// limits (FileLimits) instead of the client's total limit. A 2xx answer's body
// is written to `file` as it arrives (the file is created only then) and
// hashed on the way; any other answer's body is dropped. The fetcher's
// transfers share the client's connections, and their results come back only
// here. A document (start_document) is a GET into memory under the client's
// total limit, run among the files, so a document the next files depend on
// need not wait for those in flight. Its end abandons whatever still runs.
class FileFetcher {
public:
    explicit FileFetcher(HttpClient& client);
    ~FileFetcher();
    FileFetcher(const FileFetcher&) = delete;
    FileFetcher& operator=(const FileFetcher&) = delete;

    // The caller keeps at most max_in_flight() started and not yet waited for
    // (checked in test builds).
    std::size_t max_in_flight() const;
    std::expected<void, std::string> start(std::size_t id, const std::string& url, const std::filesystem::path& file);
    std::expected<void, std::string> start_document(std::size_t id, const std::string& url);
    // Blocks until at least one GET has ended and returns every ended one
    // (nothing when none is running), or until `enough` is requested from
    // another thread, which may give nothing.
    std::vector<FileGetResult> wait(const std::stop_token& enough = {});
    // Stops a running GET and removes the file it created.
    void abandon(std::size_t id);

private:
    std::expected<void, std::string> launch(Request request);

    HttpEngine& engine_;
    std::set<std::size_t> running_;
};
