#pragma once
#include <cstddef>
#include <filesystem>
#include <string>

// A game run as the play button starts it, measured in a process of its own.

// One whole run (install_and_launch) from base into folder, with java as the
// Java command, in the working folder cwd (whose resources/mods holds the
// bundled mods). Prints the figures (print_figures) with the time from the
// run's start to GameStarted, then one line per event as the receiving thread
// saw it arrive: "event SECONDS_FROM_START TEXT". Exits with 0 when the game started.
int play_child(const std::string& base, const std::filesystem::path& folder, const std::filesystem::path& java,
               const std::filesystem::path& cwd);

// The pieces before a run's first request, timed alone by calling each
// `times` times, in this order: the trusted roots (parsed at the first call,
// then kept for the process), the HTTP client made (the first time with
// libcurl's start) and the Java check.
// Prints one "piece NAME FIRST FASTEST MEDIAN" line each: the first call's time
// and the fastest and median of the later ones, in seconds.
int play_pieces_child(const std::filesystem::path& java, std::size_t times);
