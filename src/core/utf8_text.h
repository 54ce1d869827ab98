#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// UTF-8 for text that comes from outside (environment variables, requests,
// files and process output): checks, repair, and counting in code points
// rather than bytes.

bool is_valid_utf8(std::string_view bytes);

// The bytes as UTF-8, each invalid sequence (its longest valid prefix)
// replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// True when every code point is Unicode white space (so also for empty text).
// Expects valid UTF-8.
bool is_blank(std::string_view text);

// The first `count` code points of the text, or nothing when it holds fewer.
// Expects valid UTF-8 (an invalid sequence counts as one code point).
std::optional<std::string_view> first_code_points(std::string_view text, std::size_t count);
