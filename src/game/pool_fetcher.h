#pragma once
#include <cstddef>
#include <expected>
#include <filesystem>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "net/file_fetcher.h"
#include "net/http_client.h"

// What a DownloadPool needs of the transfers it drives: FileFetcher's
// operations (file_fetcher.h, which says what each does), behind an interface
// so the pool's own rules can be driven by a scripted fetcher in its tests.
class PoolFetcher {
public:
    virtual ~PoolFetcher() = default;

    virtual std::size_t max_in_flight() const = 0;
    virtual std::expected<void, std::string> start(std::size_t id, const std::string& url,
                                                   const std::filesystem::path& file) = 0;
    virtual std::expected<void, std::string> start_document(std::size_t id, const std::string& url) = 0;
    virtual std::vector<FileGetResult> wait(const std::stop_token& enough) = 0;
    virtual void abandon(std::size_t id) = 0;
};

// The real transfers: a FileFetcher on the client.
std::unique_ptr<PoolFetcher> client_fetcher(HttpClient& client);
