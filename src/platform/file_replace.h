#pragma once
#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

#include "core/poll_clock.h"

// The one way a written file takes its final name: `from` is moved over `to`,
// replacing whatever file is there. On Linux that is rename(2). On Windows it
// is MoveFileExW with MOVEFILE_REPLACE_EXISTING, after a read-only attribute
// on `to` has been cleared (the move refuses a read-only target). Virus
// scanners open a freshly written file to scan it, and for that moment Windows
// refuses the move with error 5 or 32: such a refusal counts as held, and
// replace_file waits it out.

struct ReplaceRefusal {
    std::error_code error;
    bool held = false;  // another program has one of the files open; a later try may succeed
};

// One try.
std::expected<void, ReplaceRefusal> try_replace_file(const std::filesystem::path& from,
                                                     const std::filesystem::path& to);

// The waits between tries while a file is held: from 10 ms, doubling up to
// 1 s, for 10 s in all.
inline constexpr std::chrono::milliseconds REPLACE_FIRST_WAIT{10};
inline constexpr std::chrono::milliseconds REPLACE_LONGEST_WAIT{1000};
inline constexpr std::chrono::seconds REPLACE_PATIENCE{10};

using ReplaceTry = std::function<std::expected<void, ReplaceRefusal>(const std::filesystem::path& from,
                                                                     const std::filesystem::path& to)>;

// Tries, and while the file is held waits on the clock and tries again, the
// last time when REPLACE_PATIENCE has passed. For worker threads: the clock's
// stop request ends the waiting with RUN_STOPPED. A file held to the end fails
// with a German text that names `to` and says another program holds it; any
// other refusal with the system's text at once. On failure `from` stays where
// it is.
std::expected<void, std::string> replace_file(const std::filesystem::path& from, const std::filesystem::path& to,
                                              const PollClock& clock, const ReplaceTry& attempt = try_replace_file);
