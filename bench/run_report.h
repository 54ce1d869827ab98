#pragma once
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "child_run.h"
#include "https_site.h"

// What bench_https prints after a table about one of its runs, from the
// child's output and the requests nginx logged during it.

struct TracedRun {
    std::string name;  // "launcher default install (30 ms, round 1)"
    ChildRun run;
    std::vector<HttpsSite::Request> requests;
};

// The install's stages (stage_timeline.h) in seconds from its first request,
// with the moments install_game was called and returned.
void print_install_stages(const TracedRun& install);

// A warm Play: its events as its receiving thread stamped them (a run of
// Progress events as one line), its requests in seconds from the run's start,
// and the pieces before its first request timed alone by a child of this
// program (play_pieces_child, piece_calls calls each).
void print_play_breakdown(const TracedRun& play, const std::filesystem::path& java, std::size_t piece_calls);
