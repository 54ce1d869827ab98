#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "net/http_client.h"

// The ways of fetching an install's files that bench_https compares, and one
// measured install in a process of its own (bench_https itself, or
// install_once.exe under Wine).

enum class RunKind {
    install,      // a cold install_game with the configuration's concurrency
    plain_fetch,  // the file list fetched by our own libcurl multi with the concurrency's limits, no checks, no order
    curl_tool,    // the file list fetched by the curl tool's --parallel, HTTP/2 or (http2 false) HTTP/1.1: the baselines
    cold_play,    // a whole run (install_and_launch) into an empty folder: Java check, install, game start
    warm_play,    // a whole run (install_and_launch) over a game already installed
};

struct Configuration {
    const char* name;
    HttpConcurrency concurrency;
    RunKind kind = RunKind::install;
};

inline constexpr const char* LAUNCHER_DEFAULT_NAME = "launcher default";

const std::vector<Configuration>& configurations();

// The child's figures for the parent on one line: wall time, CPU time, peak
// resident size, and when the measured span began (seconds since the epoch, to
// set it beside the server's log). The peak is the process's own since its
// exec (the kernel's figure for a child would count the parent's pages from
// before it).
void print_figures(double wall_s, double started_epoch_s);

// Now, in seconds since the epoch.
double epoch_seconds();

// A cold install from base into folder; prints its figures. Exits with 0 on success.
int install_child(const std::string& base, const Configuration& configuration, const std::filesystem::path& folder);
