#pragma once
#include <string>
#include <vector>

// One measured child of bench_https and the figures it printed.
struct ChildRun {
    bool ok = false;
    double wall_s = 0;
    double cpu_s = 0;
    double peak_rss_mib = 0;
    double started_epoch_s = 0;      // when the measured span began
    std::vector<std::string> lines;  // what the child printed after its figures
};

// Runs a child that prints its figures on its first line: this program with
// arguments, or with windows_exe the Windows build's install_once.exe under
// Wine, whose CPU time and peak resident size are the kernel's figures for the
// Wine process.
ChildRun run_child(std::vector<std::string> arguments, const std::string& windows_exe = "");
