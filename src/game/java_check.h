#pragma once
#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "core/event_queue.h"
#include "core/settings.h"
#include "core/version.h"

inline constexpr std::chrono::seconds JAVA_PROBE_TIME_LIMIT{30};

// How long one "-version" run may take, and the run's stop request. A runtime
// still running at either is ended.
struct JavaProbeLimits {
    std::chrono::milliseconds time_limit = JAVA_PROBE_TIME_LIMIT;
    std::stop_token stop;
};

// The "java_path" setting trimmed, or the bare name "java" when that is empty.
std::string java_command(const Settings& settings);

// The major version in a "-version" banner: the text between `version "` and
// the next quote, split at ".", "-" and "_"; a leading "1" means the second
// piece ("1.8.0_392" is 8). Nothing when no version can be read.
std::optional<std::uint32_t> parse_java_major(std::string_view banner);

// Runs the Java command with "-version" and reads the major version from
// standard error followed by standard output: nothing when it cannot be
// started or states none. A runtime that has not ended within the time limit
// fails with the not-found text.
std::expected<std::optional<std::uint32_t>, std::string> detect_java_major(const std::string& java,
                                                                           const JavaProbeLimits& limits = {});

// Makes sure the runtime starts and ends within the time limit and, where it
// states its version, is at least REQUIRED_JAVA_MAJOR; sends "Java erkannt:
// Version {}" when it was read. A start that Windows refuses sends its hint
// line (refusal_hints.h) before the not-found error.
std::expected<void, std::string> check_java(const std::string& java, const EventSender& sender,
                                            const JavaProbeLimits& limits = {});
