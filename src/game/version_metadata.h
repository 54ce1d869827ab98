#pragma once
#include <expected>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/host_platform.h"
class DownloadPool;

// Readers of the version manifest, the version description and the Fabric
// profile. Documents stay generic JSON; unexpected shapes are passed over.

// Placeholder name -> value, for "${name}" in arguments. Unordered on purpose:
// no result may depend on the order of its pairs.
using PlaceholderMap = std::unordered_map<std::string, std::string>;

// The "url" of the first "versions" entry whose "id" is MINECRAFT_VERSION.
std::expected<std::string, std::string> find_version_url(const nlohmann::json& manifest);

// The version description of MINECRAFT_VERSION, through the version manifest.
std::expected<nlohmann::json, std::string> fetch_version(DownloadPool& pool, const std::string& manifest_url);

// Judges a "rules" list (nullptr when absent) for the OS named os_name; the
// last rule that applies decides, features are never granted.
bool rules_allow(const nlohmann::json* rules, std::string_view os_name = HOST_OS_NAME);

// Expands an "arguments"."jvm" or "game" section (nullptr when absent) in order;
// a value with blanks stays one argument.
std::vector<std::string> collect_arguments(const nlohmann::json* section, const PlaceholderMap& placeholders,
                                           std::string_view os_name = HOST_OS_NAME);

// Replaces every "${name}" of the map; unknown placeholders stay as written.
std::string apply_placeholders(std::string text, const PlaceholderMap& placeholders);
