#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/poll_clock.h"
#include "game/download.h"
#include "game/file_jobs.h"
#include "game/pool_fetcher.h"
#include "net/http_client.h"

using JsonResult = std::expected<nlohmann::json, std::string>;
// Told a prefetched document once it has arrived (or failed).
using JsonArrived = std::function<void(const JsonResult& document)>;
// Told once every file of a prefetched list is in place (true) or one of them failed.
using FilesArrived = std::function<void(bool all_in_place)>;

// Every fetch of one run on one client, in one pool of transfers in flight
// (at most max_in_flight() at once), so the files of later stages can arrive
// while an earlier stage is still being reported. Documents are fetched into
// memory, read as get_json reads them, and each address at most once; files as
// files() says, each destination at most once a run: a
// later request for a destination gets the first one's outcome, unless it asks
// for the file to be replaced and the first did not.
//
// Two kinds of request: a prefetch only queues (its callbacks run inside a
// later wait, on this thread), and json() and files() wait for their answer,
// driving every transfer meanwhile. What a waiting call asks for starts before
// anything only prefetched, documents before files, each in the order asked.
// Once a file has failed, files that were only prefetched no longer start.
// A fetched file is moved to its name beside the transfers (file_jobs.h), so
// one that a virus scanner holds waits on its own while the others go on;
// `attempt` is the move's one try (tests hold a file with their own).
// Used by one thread; the pool's end abandons whatever still runs.
class DownloadPool {
public:
    explicit DownloadPool(HttpClient& client, ReplaceTry attempt = try_replace_file);
    // Transfers through `fetcher`; `stop` is the run's stop request.
    DownloadPool(std::unique_ptr<PoolFetcher> fetcher, std::stop_token stop, ReplaceTry attempt = try_replace_file);
    DownloadPool(const DownloadPool&) = delete;
    DownloadPool& operator=(const DownloadPool&) = delete;

    void prefetch_json(const std::string& url, JsonArrived arrived = nullptr);
    JsonResult json(const std::string& url);

    // Queues the files of a list whose every address is a web address; a list
    // with another is passed over (files() will refuse it), and gives false.
    bool prefetch(const std::vector<std::optional<Download>>& downloads, WhenPresent when_present = WhenPresent::Keep,
                  FilesArrived arrived = nullptr);
    // Brings a list of files into the game folder and waits for them. Before
    // anything is fetched, every address is checked: one that is not a web
    // address (web_address.h) fails the list with its error and nothing is
    // written. With WhenPresent::Keep a file already at a destination counts as
    // installed when its size is the stated one (found by its size alone,
    // nothing is read); with no stated size anything there counts. With
    // WhenPresent::Replace every entry is fetched. A destination named twice is
    // fetched once. A body streams into "{name}.part" beside its destination
    // and is then moved over the final name (replace_file, which waits out a
    // virus scanner holding the file, on the run's stop request), so a file
    // under its final name is always complete. A body whose SHA-1 differs from
    // the stated one never gets its final name: its ".part" is removed and the
    // entry fails with "Download fehlgeschlagen: {url} (Prüfsumme stimmt
    // nicht)". Empty entries are passed over but still counted.
    // After a failure no new transfer of the list starts and those after it
    // are abandoned; the error is that of the first failing entry in list
    // order, as if the files had been fetched one after another. When that
    // entry's folder or ".part" could not be created, creation_failed is told
    // why first.
    std::expected<void, std::string> files(const std::vector<std::optional<Download>>& downloads,
                                           const BatchOptions& options = {});

    // Runs `work` beside the transfers, after the file work given before it,
    // with a clock whose waits the run's stop or the pool's end cut short;
    // `then` runs on this thread inside a later wait.
    void off_loop(std::function<void(const PollClock& clock)> work, std::function<void()> then = nullptr);
    // Drives the transfers until everything given to off_loop has ended.
    void wait_off_loop();

    const PollClock& clock() const { return clock_; }

private:
    // Moving: fetched, on its way to its name. Dropped: abandoned by a
    // files() call whose earlier entry failed.
    enum class State { Queued, Running, Moving, Done, Failed, Dropped };
    // Where a queued file waits: what a waiting call asks for starts before
    // what is only prefetched, each in the order asked.
    enum class Rank { Awaited, Prefetched };
    struct QueuePlace {
        Rank rank = Rank::Prefetched;
        std::uint64_t order = 0;
        auto operator<=>(const QueuePlace&) const = default;
    };
    struct File {
        Download download;
        WhenPresent when_present;
        bool awaited = false;  // asked for by files(), not only prefetched
        QueuePlace place;
        std::size_t transfer = 0;  // the fetcher's id while Running
        State state = State::Queued;
        bool fetched = false;  // Done by a transfer, not found in place
        std::string failure;
        std::error_code cause;
    };
    struct Document {
        std::string url;
        std::optional<JsonResult> result;
        std::vector<JsonArrived> arrived;
    };
    // What a transfer in flight fetches: an entry of files_ or of documents_.
    enum class Kind { File, Document };
    struct InFlight {
        Kind kind;
        std::size_t index;
    };
    struct Prefetched {
        std::vector<std::size_t> files;
        FilesArrived arrived;
    };

    std::size_t file_for(const Download& download, WhenPresent when_present, bool awaited);
    std::size_t document_for(const std::string& url, bool awaited);
    void enqueue(File& file, std::size_t index);
    void start_more();
    void start_file(std::size_t index);
    void start_document(std::size_t index);
    void finish(FileGetResult& result);
    void finish_file(std::size_t index, const FileGetResult& result);
    void settle(std::size_t index, State state, std::string failure = {}, std::error_code cause = {});
    void drop(std::size_t index);
    void drop_after(const std::vector<std::optional<std::size_t>>& ids, std::size_t position);
    // One round: starts what may start, waits for at least one transfer or
    // file job to end and handles what ended, then runs the prefetch
    // callbacks it made due. False when nothing was running, so a wait would
    // never end.
    bool drive();
    void tell_prefetched();

    std::unique_ptr<PoolFetcher> fetcher_;
    PollClock clock_;
    std::deque<File> files_;
    std::deque<Document> documents_;
    // By the destination's lexically normal text: hashed, as a run names thousands.
    std::unordered_map<std::filesystem::path::string_type, std::size_t> by_destination_;
    std::map<std::string, std::size_t> by_url_;
    // Waiting files in the order they start.
    std::set<std::pair<QueuePlace, std::size_t>> queued_;
    std::uint64_t next_order_ = 0;
    std::deque<std::size_t> queued_documents_;
    // By the fetcher's id, which counts up from 0 for every transfer started.
    std::map<std::size_t, InFlight> in_flight_;
    std::size_t next_transfer_ = 0;
    std::size_t failures_ = 0;
    std::size_t changes_ = 0;  // files and documents settled or started
    std::vector<Prefetched> prefetched_;
    std::vector<std::function<void()>> due_;
    std::size_t off_loop_pending_ = 0;
    // Last, so that it ends first: its threads stop before what they report to goes.
    FileJobs jobs_;
};
