#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/session.h"
#include "core/settings.h"
#include "game/host_platform.h"
#include "game/libraries.h"
#include "game/version_metadata.h"

// The classpath list as one text, entries joined by the platform's separator.
std::string classpath_text(const ClasspathList& classpath, std::string_view separator = CLASSPATH_SEPARATOR);

PlaceholderMap build_placeholders(const Session& session, const std::filesystem::path& game_dir,
                                  const std::filesystem::path& natives_dir, const std::string& asset_index_name,
                                  const std::string& classpath);

// The version's and then the profile's JVM arguments, "-Xmx{ram_gb}G", and for
// a version description without "arguments" the library path and classpath.
std::vector<std::string> build_jvm_arguments(const nlohmann::json& version, const nlohmann::json& profile,
                                             const Settings& settings, const PlaceholderMap& placeholders,
                                             const std::filesystem::path& natives_dir, const std::string& classpath);

// The version's game arguments, then "--fullscreen" when chosen.
std::vector<std::string> build_game_arguments(const nlohmann::json& version, const Settings& settings,
                                              const PlaceholderMap& placeholders);
