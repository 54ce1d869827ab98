/*
 * Adapts a FileFetcher to the PoolFetcher interface, passing each call and its result through
 * unchanged, so a DownloadPool can drive real transfers through the interface alone.
 * client_fetcher hands out the adapter as an owning pointer; the adapter holds its FileFetcher by
 * value, so both end together.
 */
#include "game/pool_fetcher.h"

namespace {

class ClientFetcher final : public PoolFetcher {
public:
    explicit ClientFetcher(HttpClient& client) : fetcher_(client) {}

    std::size_t max_in_flight() const override { return fetcher_.max_in_flight(); }
    std::expected<void, std::string> start(std::size_t id, const std::string& url,
                                           const std::filesystem::path& file) override {
        return fetcher_.start(id, url, file);
    }
    std::expected<void, std::string> start_document(std::size_t id, const std::string& url) override {
        return fetcher_.start_document(id, url);
    }
    std::vector<FileGetResult> wait(const std::stop_token& enough) override { return fetcher_.wait(enough); }
    void abandon(std::size_t id) override { fetcher_.abandon(id); }

private:
    FileFetcher fetcher_;
};

}  // namespace

std::unique_ptr<PoolFetcher> client_fetcher(HttpClient& client) { return std::make_unique<ClientFetcher>(client); }
