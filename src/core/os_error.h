#pragma once
#include <string>
#include <system_error>

// A file-system or OS failure in the program's words: the system's description,
// then " (os error N)".
inline std::string os_error_text(const std::error_code& error) {
    return error.message() + " (os error " + std::to_string(error.value()) + ")";
}

// The same for an errno value (of POSIX calls, or of the C runtime on Windows).
inline std::string errno_text(int error) { return os_error_text(std::error_code(error, std::generic_category())); }
