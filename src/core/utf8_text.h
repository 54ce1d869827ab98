#pragma once
#include <string>
#include <string_view>

// UTF-8 checks for text that comes from outside: environment variables,
// requests, files and process output.

bool is_valid_utf8(std::string_view bytes);

// The bytes as UTF-8, each invalid sequence (its longest valid prefix)
// replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// True when every code point is Unicode white space (so also for empty text).
// Expects valid UTF-8.
bool is_blank(std::string_view text);
