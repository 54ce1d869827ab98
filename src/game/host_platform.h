#pragma once
#include <string_view>

// What the launcher judges about the machine it runs on. Functions that judge
// rules or natives take the OS name as a parameter defaulting to the host's,
// so either platform's cases can be checked anywhere.
#ifdef _WIN32
inline constexpr std::string_view HOST_OS_NAME = "windows";
inline constexpr std::string_view CLASSPATH_SEPARATOR = ";";
#else
inline constexpr std::string_view HOST_OS_NAME = "linux";
inline constexpr std::string_view CLASSPATH_SEPARATOR = ":";
#endif
