#pragma once
#include <filesystem>
#include <optional>

// Paths on the command line of a program that reads its arguments through the
// system's ANSI code page (an ANSI main() or GetCommandLineA, as java.exe
// does). On Windows a letter that code page lacks reaches such a program as
// "?" or a look-alike; Linux hands every program the bytes unchanged.

// Whether the path's every character has its own place in the ANSI code page,
// without a best-fit substitute. Always true on Linux.
bool fits_ansi_code_page(const std::filesystem::path& path);

// The path's short 8.3 form, for a path that exists; components without a
// short name stay long. Nothing when Windows cannot make it, and on Linux.
std::optional<std::filesystem::path> short_path_form(const std::filesystem::path& path);
