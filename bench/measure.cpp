#include "measure.h"

#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

long peak_rss_kib() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return -1;
}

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
