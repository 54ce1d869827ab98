#pragma once
#include <filesystem>
#include <optional>

// Linux only: whether a process runs, judged from /proc (a zombie, ended but
// not yet reaped, does not count), and the process id a script wrote into a
// file with `echo $$ > FILE` (nothing while the file is not complete).
bool process_alive(int pid);
std::optional<int> pid_in(const std::filesystem::path& file);
