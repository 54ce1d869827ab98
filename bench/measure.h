#pragma once
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

// What the benchmarks read about a process and its results (Linux).

// The peak resident size of this process so far (VmHWM), in KiB.
long peak_rss_kib();
// Forgets the peak so far: the next peak_rss_kib() counts from now.
void reset_peak_rss();
// User and system time of this process so far, in seconds.
double cpu_seconds();
// The size of every file below folder, in MiB.
double folder_mib(const std::filesystem::path& folder);

// A child program's exit, standard output, CPU time (user + system, as the
// kernel counted it for the child), wall time and peak memory.
struct ChildExit {
    bool ok = false;  // exited with 0
    std::string output;
    double cpu_s = 0;
    double wall_s = 0;
    long peak_kib = 0;  // the child's peak resident size after its exec, sampled every 20 ms
};
// Runs arguments[0] with the rest as its arguments and waits for it.
ChildExit run_program(const std::vector<std::string>& arguments);

// Argument index as a number, or fallback when not given.
std::size_t number_argument(int argc, char** argv, int index, std::size_t fallback);
// Argument index as a comma-separated list of numbers, or fallback when not given.
std::vector<std::size_t> list_argument(int argc, char** argv, int index, std::vector<std::size_t> fallback);
