#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/settings.h"

// settings.json in settings_dir(). Reading never fails (anything unusable gives
// the defaults, silently); writing never reports failure.
Settings load_settings();
void save_settings(const Settings& settings);

// The same on an explicit folder, and the two halves of the file format.
Settings load_settings_from(const std::filesystem::path& folder);
void save_settings_to(const std::filesystem::path& folder, const Settings& settings);
std::optional<Settings> parse_settings(std::string_view text);
std::string settings_text(const Settings& settings);
