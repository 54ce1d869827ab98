#pragma once
#include <chrono>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/event_queue.h"
#include "core/poll_clock.h"

inline constexpr std::string_view LAUNCH_LOG_NAME = "korvaneclient-launch.log";
inline constexpr std::chrono::seconds EARLY_EXIT_WINDOW{12};
inline constexpr std::chrono::milliseconds EXIT_POLL_INTERVAL{250};
inline constexpr std::size_t LOG_TAIL_LINES = 60;

// The folder of the game folder where a crashing JVM writes its error file
// (it holds the command line, and so the access token), on Linux; made (again)
// of mode 0700 at every start, so that only the player can read it.
inline constexpr std::string_view JVM_ERROR_FOLDER = "jvm-crashes";

// The launch log of a game folder, absolute where the folder can be made so.
std::filesystem::path launch_log_path(const std::filesystem::path& game_dir);

// The last LOG_TAIL_LINES lines of a launch log's text ("\r\n" counts as one
// line end); none when the text is not UTF-8. The views point into the text.
std::vector<std::string_view> log_tail_lines(std::string_view text);

// Starts the game in game_dir with both output streams in a fresh launch log
// (on Linux its arguments in a private argument file, process.h, and the JVM's
// error file in JVM_ERROR_FOLDER after the JVM arguments) and
// watches it for EARLY_EXIT_WINDOW of the clock's time, looking every
// EXIT_POLL_INTERVAL: a non-zero exit within it fails the run after sending the
// log's tail as Log lines, then a hint line for each known cause the tail or a
// crash report written since the start shows (crash_hints.h); otherwise sends GameStarted and lets the game run on
// unwatched. The clock's stop request ends the watch at once with RUN_STOPPED
// and nothing sent; the game keeps running. A launch log or a start that
// Windows refuses sends its hint line (refusal_hints.h) before failing.
std::expected<void, std::string> spawn_game(const std::string& java, const std::vector<std::string>& jvm_arguments,
                                            const std::string& main_class,
                                            const std::vector<std::string>& game_arguments,
                                            const std::filesystem::path& game_dir, const EventSender& sender,
                                            const PollClock& clock = steady_poll_clock());
