#include "game/installation_check.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "core/hex_text.h"
#include "core/run_stop.h"
#include "game/download_pool.h"
#include "game/file_sha1.h"
#include "game/game_folder_lock.h"
#include "game/game_folders.h"
#include "game/installation_plan.h"
#include "game/natives.h"

namespace {

namespace fs = std::filesystem;

constexpr float HASHING_START = 0.05f;
constexpr float FETCHING_START = 0.8f;

// Files are hashed on this many threads at once, the run's own and helpers:
// while one waits for the disk, another hashes, and a warm cache keeps every
// core busy (bench_installation_check).
constexpr std::size_t HASHING_THREADS = 2;

// Progress while hashing: one event per whole percent of the bytes. Shared by
// the hashing threads.
class HashProgress {
public:
    HashProgress(const EventSender& sender, std::uintmax_t total) : sender_(sender), total_(total) {}
    void add(std::size_t bytes) {
        std::lock_guard lock(mutex_);
        done_ += bytes;
        const auto percent = total_ == 0 || done_ >= total_ ? 100 : static_cast<int>(done_ * 100 / total_);
        if (percent <= percent_) return;
        percent_ = percent;
        sender_.send(event::Progress{HASHING_START + (FETCHING_START - HASHING_START) * static_cast<float>(percent) / 100.0f});
    }

private:
    std::mutex mutex_;
    const EventSender& sender_;
    std::uintmax_t total_;
    std::uintmax_t done_ = 0;
    int percent_ = 0;
};

bool is_file(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

std::uintmax_t stated_bytes(const std::vector<LibraryFile>& files) {
    std::uintmax_t total = 0;
    for (const auto& file : files) {
        std::error_code error;
        if (!file.download.sha1) continue;
        const auto size = fs::file_size(file.download.destination, error);
        if (!error) total += size;
    }
    return total;
}

// For each file, whether it is in place and, where its document states a
// SHA-1, has it. A stop request leaves the rest unhashed.
std::vector<bool> whole_files(const std::vector<LibraryFile>& files, const EventSender& sender,
                              const std::stop_token& stop) {
    HashProgress progress(sender, stated_bytes(files));
    std::vector<char> whole(files.size(), 0);  // not vector<bool>: threads write neighbouring entries
    std::atomic<std::size_t> next{0};
    auto hash_files = [&] {
        for (std::size_t i = next++; i < files.size() && !stop.stop_requested(); i = next++) {
            const Download& download = files[i].download;
            if (!is_file(download.destination)) continue;
            if (!download.sha1) {
                whole[i] = 1;
                continue;
            }
            const auto digest = file_sha1(download.destination, stop, [&](std::size_t bytes) { progress.add(bytes); });
            whole[i] = digest && hex_text(*digest) == *download.sha1;
        }
    };
    {
        std::vector<std::jthread> helpers;
        // Without a further thread the run's own hashes them all.
        try {
            for (std::size_t t = 1; t < HASHING_THREADS; ++t) helpers.emplace_back(hash_files);
        } catch (const std::system_error&) {
        }
        hash_files();
    }
    return std::vector<bool>(whole.begin(), whole.end());
}

}  // namespace

std::expected<CheckOutcome, std::string> check_installation(HttpClient& client, const LaunchTargets& targets,
                                                            const EventSender& sender, const std::stop_token& stop) {
    // A check repairs files: held to its end, before anything is fetched.
    const auto folder_lock = lock_game_folder(targets.game_dir);
    if (!folder_lock) return std::unexpected(folder_lock.error());
    sender.send(event::Status{"Installation prüfen: Dokumente laden …"});
    sender.send(event::Progress{0.02f});
    auto files = installation_plan(client, targets);
    if (!files) return std::unexpected(files.error());

    sender.send(event::Status{"Installation prüfen: " + std::to_string(files->size()) + " Dateien werden geprüft …"});
    sender.send(event::Progress{HASHING_START});
    const std::vector<bool> whole = whole_files(*files, sender, stop);
    if (stop.stop_requested()) return std::unexpected(std::string(RUN_STOPPED));
    std::vector<std::size_t> broken;
    for (std::size_t i = 0; i < files->size(); ++i) {
        if (!whole[i]) broken.push_back(i);
    }
    if (broken.empty()) return CheckOutcome{files->size(), 0};

    sender.send(event::Status{"Installation prüfen: " + std::to_string(broken.size()) + " Dateien werden neu geladen …"});
    sender.send(event::Progress{FETCHING_START});
    std::vector<std::optional<Download>> downloads;
    for (std::size_t i : broken) downloads.emplace_back((*files)[i].download);
    const fs::path natives_dir = game_folders(targets.game_dir).natives;
    DownloadPool pool(client);
    auto fetched = [&](std::size_t n) {
        const LibraryFile& file = (*files)[broken[n]];
        if (file.natives_jar) {
            pool.off_loop([jar = file.download.destination, natives_dir](const PollClock& clock) {
                extract_natives(jar, natives_dir, clock);
            });
        }
        sender.send(event::Progress{FETCHING_START + (1.0f - FETCHING_START) * static_cast<float>(n + 1) /
                                                         static_cast<float>(broken.size())});
    };
    // A broken file of the stated size is fetched all the same, and stays as it
    // is until its good copy replaces it: a check that cannot fetch loses nothing.
    if (auto done = pool.files(downloads, {.handled = fetched, .when_present = WhenPresent::Replace}); !done)
        return std::unexpected(done.error());
    pool.wait_off_loop();
    return CheckOutcome{files->size(), broken.size()};
}

std::string check_outcome_text(const CheckOutcome& outcome) {
    if (outcome.repaired == 0)
        return "Installation geprüft: alle " + std::to_string(outcome.files) + " Dateien sind in Ordnung.";
    return "Installation geprüft: " + std::to_string(outcome.repaired) + " von " + std::to_string(outcome.files) +
           " Dateien neu geladen und repariert.";
}
