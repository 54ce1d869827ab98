#pragma once
#include <optional>
#include <string>

// The raw value of an environment variable, or none when it does not exist.
// Linux gives the bytes as they are; Windows gives the UTF-16 value in WTF-8
// form, so an unpaired surrogate shows up as invalid UTF-8 on both systems.
std::optional<std::string> environment_variable(const char* name);
