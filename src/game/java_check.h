#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "core/event_queue.h"
#include "core/settings.h"

inline constexpr std::uint32_t REQUIRED_JAVA_MAJOR = 25;

// The "java_path" setting trimmed, or the bare name "java" when that is empty.
std::string java_command(const Settings& settings);

// The major version in a "-version" banner: the text between `version "` and
// the next quote, split at ".", "-" and "_"; a leading "1" means the second
// piece ("1.8.0_392" is 8). Nothing when no version can be read.
std::optional<std::uint32_t> parse_java_major(std::string_view banner);

// Runs the Java command with "-version" and reads the major version from
// standard error followed by standard output.
std::optional<std::uint32_t> detect_java_major(const std::string& java);

// Makes sure the runtime starts and, where it states its version, is at least
// REQUIRED_JAVA_MAJOR; sends "Java erkannt: Version {}" when it was read.
std::expected<void, std::string> check_java(const std::string& java, const EventSender& sender);
