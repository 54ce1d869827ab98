#pragma once
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// Lenient reads of server documents: a missing key, a lookup on a non-object or
// a value of the wrong type all read as absent.

// The value under the chain of object keys, or nullptr.
const nlohmann::json* json_at(const nlohmann::json& value, std::initializer_list<std::string_view> keys);

std::optional<std::string> json_string(const nlohmann::json& value, std::initializer_list<std::string_view> keys);

// A JSON integer that is not negative (no fraction), else absent.
std::optional<std::uint64_t> json_unsigned(const nlohmann::json& value, std::initializer_list<std::string_view> keys);
