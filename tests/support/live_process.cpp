#include "live_process.h"

#include <fstream>
#include <string>

bool process_alive(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    // "PID (NAME) STATE ...": the name may hold blanks and parentheses.
    const auto after_name = line.rfind(") ");
    return after_name != std::string::npos && after_name + 2 < line.size() && line[after_name + 2] != 'Z';
}

std::optional<int> pid_in(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string text;
    if (!std::getline(in, text) || in.eof()) return std::nullopt;  // no line end yet: still being written
    try {
        return std::stoi(text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}
