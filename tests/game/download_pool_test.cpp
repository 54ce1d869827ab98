/*
 * Checks the order, sharing and failure rules of DownloadPool with a table of scripted runs. Each
 * row lists calls to make on a fresh pool and what must come of them. The pool works through
 * ScriptedFetcher, which uses no network: it queues the transfers it is asked to start, ends the
 * oldest at each wait, and logs starts and abandons in a Record. Because one transfer ends at a
 * time in a fixed order, the expected lists can be exact. The Record and the lists filled by
 * callbacks are declared before the pool and so outlive it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/download_pool.h"
#include "platform/sha1.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Prefix of every address; the fetcher cuts it off again, so tables and logs hold short names such
// as "a".
const std::string HOST = "https://files.example/";

// How the fetcher ends a transfer: a failure, or an answer with this status.
struct Outcome {
    // The defaults mean success, so a row lists only the names that fail.
    long status = 200;
    std::optional<std::string> failure;
};

// What the pool asked of the fetcher, by the names of the addresses.
struct Record {
    std::vector<std::string> starts;
    std::vector<std::string> abandoned;
    std::size_t peak = 0;  // most transfers in flight at once
};

// A fetcher that ends its transfers one per wait, oldest first, as the
// script says; a 2xx file answer is written to the file it was started
// with, as FileFetcher writes it.
class ScriptedFetcher final : public PoolFetcher {
public:
    ScriptedFetcher(std::size_t cap, std::map<std::string, Outcome> outcomes, Record& record)
        : cap_(cap), outcomes_(std::move(outcomes)), record_(record) {}

    std::size_t max_in_flight() const override { return cap_; }
    // Files and documents share one queue; a transfer without a file path is a document.
    std::expected<void, std::string> start(std::size_t id, const std::string& url, const fs::path& file) override {
        return launch({id, url, file});
    }
    std::expected<void, std::string> start_document(std::size_t id, const std::string& url) override {
        return launch({id, url, std::nullopt});
    }
    // Ends a single transfer per call even when several are in flight, so the others are still
    // running when the pool reacts to this result. That is what lets a row see a later entry
    // abandoned. With nothing in flight it returns an empty list.
    std::vector<FileGetResult> wait(const std::stop_token&) override {
        if (running_.empty()) return {};
        const Running ended = running_.front();
        running_.pop_front();
        const std::string name = ended.url.substr(HOST.size());
        const Outcome outcome = outcomes_.contains(name) ? outcomes_.at(name) : Outcome{};
        FileGetResult result;
        result.id = ended.id;
        // A failure takes precedence over the status, and no body or checksum comes with it.
        if (outcome.failure) {
            result.failure = outcome.failure;
            return {result};
        }
        result.status = outcome.status;
        // The document's text has no spaces, so it equals what dump() gives back: "q" yields
        // {"name":"q"}, the form the rows expect.
        const std::string body = ended.file ? "bytes of " + name : "{\"name\":\"" + name + "\"}";
        if (!ended.file) {
            result.document = body;
        } else if (outcome.status >= 200 && outcome.status <= 299) {
            // The temporary stream closes at the end of this statement, so the file is complete
            // before the result is returned. An answer outside 200 to 299 leaves no file and no
            // checksum.
            std::ofstream(*ended.file, std::ios::binary) << body;
            result.sha1 = sha1(body);
        }
        return {result};
    }
    void abandon(std::size_t id) override {
        auto found = std::find_if(running_.begin(), running_.end(), [id](const Running& r) { return r.id == id; });
        // The assertion returns from this function on failure, so the lines below never use the
        // end iterator. An abandoned transfer leaves the queue and gives no result.
        ASSERT_NE(found, running_.end()) << "abandoned a transfer not in flight";
        record_.abandoned.push_back(found->url.substr(HOST.size()));
        running_.erase(found);
    }

private:
    struct Running {
        std::size_t id;
        std::string url;
        std::optional<fs::path> file;
    };

    std::expected<void, std::string> launch(Running transfer) {
        record_.starts.push_back(transfer.url.substr(HOST.size()));
        running_.push_back(std::move(transfer));
        // Measured after the push, so the transfer just started is included.
        record_.peak = std::max(record_.peak, running_.size());
        return {};
    }

    std::size_t cap_;
    std::map<std::string, Outcome> outcomes_;
    Record& record_;
    std::deque<Running> running_;
};

// One call on the pool. A file is named "name" (fetched from name into the
// file name) or "name>path" (into path, relative to the game folder).
struct Step {
    // Json and Files wait for their outcome and add to the results; PrefetchJson and Prefetch only
    // queue work. Json and PrefetchJson use the first name and ignore `when_present`.
    enum Call { Json, PrefetchJson, Files, Prefetch } call;
    std::vector<std::string> names;
    WhenPresent when_present = WhenPresent::Keep;
};

struct Row {
    const char* name;
    std::size_t cap;
    // Their content is just "present"; whether such a file is kept or fetched again depends on the
    // step's `when_present`.
    std::vector<std::string> present;  // files in the game folder before the run
    std::map<std::string, Outcome> outcomes;
    std::vector<Step> steps;
    // Expected: the fetcher's starts and abandons, what each waiting call
    // gave ("ok" or its error), what each prefetched list was told.
    std::vector<std::string> starts;
    std::vector<std::string> abandoned;
    std::vector<std::string> results;
    std::vector<std::string> told = {};
    // Checked only when set; the limit `cap` is checked for every row.
    std::optional<std::size_t> peak = std::nullopt;
};

const Outcome NOT_FOUND{404, std::nullopt};
const Outcome CUT_OFF{0, "Verbindung abgebrochen"};

// In the first row "a" and "b" are asked for before "p", yet nothing starts until Files waits for
// "c" and "b". Then the document "p" goes first, the awaited "c" and "b" next, and "a", still only
// prefetched, last: four in flight. In the second row the pool is destroyed with "p" and "a"
// unfinished, and that neither abandons them nor tells the prefetched list anything. In the row
// with cap 1, the failure of "a" drops "b" and stops "p2" for good, while "p1" and "b" start once
// a later call awaits them.
const std::vector<Row> ROWS = {
    {"a waiting call's files start before prefetched ones, documents before both", 8, {}, {},
     {{Step::Prefetch, {"a", "b"}}, {Step::PrefetchJson, {"p"}}, {Step::Files, {"c", "b"}}, {Step::Files, {"a"}}},
     {"p", "c", "b", "a"}, {}, {"ok", "ok"}, {"true"}, 4},
    {"an awaited document starts before prefetched ones", 8, {}, {},
     {{Step::PrefetchJson, {"p"}}, {Step::Prefetch, {"a"}}, {Step::Json, {"q"}}},
     {"q", "p", "a"}, {}, {"{\"name\":\"q\"}"}},
    {"a prefetched document, once awaited, starts before the others", 8, {}, {},
     {{Step::PrefetchJson, {"p"}}, {Step::PrefetchJson, {"q"}}, {Step::Json, {"q"}}},
     {"q", "p"}, {}, {"{\"name\":\"q\"}"}},
    {"each address and each destination is fetched once, its outcome given to every request", 8, {},
     {{"d", CUT_OFF}},
     {{Step::Json, {"q"}}, {Step::Json, {"q"}}, {Step::PrefetchJson, {"q"}}, {Step::Prefetch, {"a"}},
      {Step::Files, {"a", "a"}}, {Step::Files, {"elsewhere>sub/../a"}}, {Step::Json, {"d"}}, {Step::Json, {"d"}}},
     {"q", "a", "d"}, {}, {"{\"name\":\"q\"}", "{\"name\":\"q\"}", "ok", "ok", "Verbindung abgebrochen",
                           "Verbindung abgebrochen"}, {"true"}},
    {"a file found in place answers a later request to keep it", 8, {"a"}, {},
     {{Step::Files, {"a"}}, {Step::Files, {"a"}}}, {}, {}, {"ok", "ok"}},
    {"a file found in place does not answer a later request to replace it", 8, {"a"}, {},
     {{Step::Files, {"a"}}, {Step::Files, {"a"}, WhenPresent::Replace}}, {"a"}, {}, {"ok", "ok"}},
    {"a fetched file answers a later request to replace it", 8, {}, {},
     {{Step::Files, {"a"}}, {Step::Files, {"a"}, WhenPresent::Replace}}, {"a"}, {}, {"ok", "ok"}},
    {"a replaced file answers a later request to replace it", 8, {"a"}, {},
     {{Step::Files, {"a"}, WhenPresent::Replace}, {Step::Files, {"a"}, WhenPresent::Replace}}, {"a"}, {},
     {"ok", "ok"}},
    {"a failure drops the call's later entries and stops what is only prefetched", 1, {}, {{"a", NOT_FOUND}},
     {{Step::Prefetch, {"p1", "p2"}}, {Step::Files, {"a", "b"}}, {Step::Files, {"p1"}}, {Step::Files, {"b"}}},
     {"a", "p1", "b"}, {}, {refused_download_text(HOST + "a", 404), "ok", "ok"}},
    {"a failure abandons the call's later entries in flight; earlier ones still end", 8, {}, {{"b", CUT_OFF}},
     {{Step::Files, {"a", "b", "c"}}, {Step::Files, {"a"}}}, {"a", "b", "c"}, {"c"},
     {"Verbindung abgebrochen", "ok"}},
    {"a prefetched file that fails tells its list and the call that awaits it", 8, {}, {{"a", NOT_FOUND}},
     {{Step::Prefetch, {"a", "b"}}, {Step::Files, {"b"}}, {Step::Files, {"a"}}}, {"b", "a"}, {},
     {"ok", refused_download_text(HOST + "a", 404)}, {"false"}},
    {"no more than the fetcher's cap are in flight, in the order asked", 2, {}, {},
     {{Step::Files, {"a", "b", "c", "d", "e"}}}, {"a", "b", "c", "d", "e"}, {}, {"ok"}, {}, 2},
};

// "elsewhere>sub/../a" gives the address of "elsewhere" and the destination sub/../a, which is the
// same file as "a". The table uses this to show that destinations are matched by the place they
// lead to, not by their spelling.
std::optional<Download> download_of(const fs::path& folder, const std::string& name) {
    const auto split = name.find('>');
    if (split == std::string::npos) return Download{HOST + name, folder / name};
    return Download{HOST + name.substr(0, split), folder / name.substr(split + 1)};
}

TEST(DownloadPoolRules, OrderDeduplicationReplacementAndFailures) {
    for (const Row& row : ROWS) {
        SCOPED_TRACE(row.name);
        TempDir folder;
        for (const auto& name : row.present) std::ofstream(folder.path() / name) << "present";
        Record record;
        std::vector<std::string> results;
        std::vector<std::string> told;
        {
            // The inner block destroys the pool before the lists are compared, so anything it does
            // to the fetcher or the callbacks while shutting down would show up in them.
            DownloadPool pool(std::make_unique<ScriptedFetcher>(row.cap, row.outcomes, record), {});
            for (const Step& step : row.steps) {
                std::vector<std::optional<Download>> downloads;
                for (const auto& name : step.names) downloads.push_back(download_of(folder.path(), name));
                switch (step.call) {
                case Step::Json: {
                    auto document = pool.json(HOST + step.names.front());
                    // A success is logged as the document's text and a failure as its error, so
                    // one list of strings covers both.
                    results.push_back(document ? document->dump() : document.error());
                    break;
                }
                case Step::PrefetchJson:
                    pool.prefetch_json(HOST + step.names.front());
                    break;
                case Step::Files: {
                    auto done = pool.files(downloads, {.when_present = step.when_present});
                    results.push_back(done ? "ok" : done.error());
                    break;
                }
                case Step::Prefetch:
                    // The callback is called once for a whole list, not for each file, with false
                    // when a file failed. A list that never finishes adds nothing to `told`.
                    ASSERT_TRUE(pool.prefetch(downloads, step.when_present,
                                              [&told](bool in_place) { told.push_back(in_place ? "true" : "false"); }));
                    break;
                }
            }
        }
        EXPECT_EQ(record.starts, row.starts);
        EXPECT_EQ(record.abandoned, row.abandoned);
        EXPECT_EQ(results, row.results);
        EXPECT_EQ(told, row.told);
        EXPECT_LE(record.peak, row.cap);
        if (row.peak) {
            EXPECT_EQ(record.peak, *row.peak);
        }
    }
}

}  // namespace
