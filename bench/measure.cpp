#include "measure.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

// VmHWM from /proc/<process>/status in KiB; -1 when there is none (the
// process has ended).
long vm_hwm_kib(const std::string& process) {
    std::ifstream status("/proc/" + process + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return -1;
}

}  // namespace

long peak_rss_kib() { return vm_hwm_kib("self"); }

void reset_peak_rss() { std::ofstream("/proc/self/clear_refs") << "5"; }

double cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double folder_mib(const std::filesystem::path& folder) {
    std::uintmax_t bytes = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) bytes += entry.file_size();
    }
    return static_cast<double>(bytes) / (1 << 20);
}

std::size_t number_argument(int argc, char** argv, int index, std::size_t fallback) {
    return argc > index ? static_cast<std::size_t>(std::atol(argv[index])) : fallback;
}

std::vector<std::size_t> list_argument(int argc, char** argv, int index, std::vector<std::size_t> fallback) {
    if (argc <= index) return fallback;
    std::vector<std::size_t> values;
    std::istringstream text(argv[index]);
    for (std::string item; std::getline(text, item, ',');) values.push_back(std::stoul(item));
    return values;
}

ChildExit run_program(const std::vector<std::string>& arguments) {
    int output[2];
    int exec_done[2];
    if (pipe(output) != 0) return {};
    if (pipe2(exec_done, O_CLOEXEC) != 0) {
        close(output[0]);
        close(output[1]);
        return {};
    }
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(output[1], STDOUT_FILENO);
        close(output[0]);
        close(exec_done[0]);
        std::vector<char*> argv;
        for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(output[1]);
    close(exec_done[1]);
    // The write end closes with the child's exec (or its failure).
    char byte = 0;
    while (read(exec_done[0], &byte, 1) > 0) {
    }
    close(exec_done[0]);
    // The kernel's peak for a child also counts the parent's pages it shared
    // between fork and exec, so the peak is sampled from /proc while the child
    // runs instead: VmHWM starts anew with every exec.
    std::atomic<bool> ended = false;
    long peak_kib = 0;
    std::thread sampler([&] {
        const std::string process = std::to_string(pid);
        while (!ended) {
            peak_kib = std::max(peak_kib, vm_hwm_kib(process));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    ChildExit child;
    char buffer[256];
    for (ssize_t got; (got = read(output[0], buffer, sizeof buffer)) > 0;) child.output.append(buffer, got);
    close(output[0]);
    // Ended but not yet reaped, so its process number cannot pass to another.
    siginfo_t ended_info{};
    waitid(P_PID, static_cast<id_t>(pid), &ended_info, WEXITED | WNOWAIT);
    ended = true;
    sampler.join();
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    child.wall_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    child.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    child.cpu_s = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                  static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    child.peak_kib = peak_kib;
    return child;
}
