#pragma once
#include <condition_variable>
#include <deque>
#include <expected>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "core/poll_clock.h"
#include "platform/file_replace.h"

// The file work of a run's transfers that may take long (moving a fetched
// file to its name while a virus scanner holds it, reading the asset index,
// unpacking natives), done beside the thread that drives the transfers, so
// they go on meanwhile. Jobs run one after another on one thread, in the
// order given; a move that finds its file held is waited out on a thread of
// its own, so the jobs after it go on. What a job hands back (its `then`)
// runs on the giving thread, which takes it with take_ended(). The end asks
// the waits to stop, so a held file is tried once more and left as it is,
// drops the jobs not begun but the moves (a fetched file still takes its
// name) and joins every thread.
class FileJobs {
public:
    using Then = std::function<void()>;
    using Moved = std::function<void(std::expected<void, std::string> outcome)>;

    FileJobs(std::stop_token run_stop, ReplaceTry attempt);
    ~FileJobs();
    FileJobs(const FileJobs&) = delete;
    FileJobs& operator=(const FileJobs&) = delete;

    // The clock of the jobs' waits: the run's stop request or the end cuts them short.
    const PollClock& clock() const { return clock_; }

    // `work` runs on the jobs' thread with clock(); `then` afterwards on the giving thread.
    void run(std::function<void(const PollClock& clock)> work, Then then = nullptr);
    // Moves `from` over `to` as replace_file does; `moved` is told the outcome.
    void move(std::filesystem::path from, std::filesystem::path to, Moved moved);

    // Jobs given whose `then` has not been taken yet.
    bool pending() const;
    // The `then` of every job ended since the last call, in the order they ended.
    std::vector<Then> take_ended();
    // Blocks until a job has ended whose `then` has not been taken; only while pending().
    void wait();
    // Until the next call, the end of a job (or one ended already) requests a
    // stop of `wake`, so a wait for the transfers can give way.
    void wake_on_end(std::stop_source wake);

private:
    void work_loop();
    void ended(Then then);

    std::stop_source stop_;
    std::optional<std::stop_callback<std::function<void()>>> on_run_stop_;
    PollClock clock_;
    ReplaceTry attempt_;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    struct Job {
        std::function<void()> work;
        bool is_move = false;
    };
    std::deque<Job> queue_;
    std::vector<Then> ended_;
    std::size_t pending_ = 0;
    std::optional<std::stop_source> wake_;
    bool closing_ = false;
    std::vector<std::thread> held_;  // one for each move waiting out a held file
    std::thread worker_;
};
