#include "app/settings_store.h"

#include <limits>
#include <set>

#include <random>

#include <nlohmann/json.hpp>

#include "app/paths.h"
#include "core/whole_file.h"
#include "platform/file_replace.h"
#include "platform/file_writer.h"

namespace {

using nlohmann::json;

constexpr const char* FILE_NAME = "settings.json";
constexpr const char* KEYS[] = {"ram_gb", "java_path", "auto_update", "fullscreen"};

bool is_known_key(const std::string& key) {
    for (const char* known : KEYS)
        if (key == known) return true;
    return false;
}

std::optional<std::uint32_t> as_ram(const json& value) {
    // Only a plain non-negative integer counts: 4.0, "4" and -1 do not.
    if (value.is_number_unsigned() && value.get<std::uint64_t>() <= std::numeric_limits<std::uint32_t>::max())
        return static_cast<std::uint32_t>(value.get<std::uint64_t>());
    return std::nullopt;
}

std::optional<Settings> from_values(const json& ram, const json& java, const json& update, const json& full) {
    auto ram_gb = as_ram(ram);
    if (!ram_gb || !java.is_string() || !update.is_boolean() || !full.is_boolean()) return std::nullopt;
    return Settings{*ram_gb, java.get<std::string>(), update.get<bool>(), full.get<bool>()};
}

}  // namespace

std::optional<Settings> parse_settings(std::string_view text) {
    // The reader would skip a byte-order mark; the file format does not allow one.
    if (text.starts_with("\xEF\xBB\xBF")) return std::nullopt;

    std::set<std::string> seen;
    bool duplicate = false;
    json::parser_callback_t watch_keys = [&](int depth, json::parse_event_t event, json& parsed) {
        if (event == json::parse_event_t::key && depth == 1) {
            std::string key = parsed.get<std::string>();
            if (is_known_key(key) && !seen.insert(key).second) duplicate = true;
        }
        return true;
    };
    json document = json::parse(text, watch_keys, false);
    if (document.is_discarded() || duplicate) return std::nullopt;

    if (document.is_array()) {
        if (document.size() != 4) return std::nullopt;
        return from_values(document[0], document[1], document[2], document[3]);
    }
    if (!document.is_object()) return std::nullopt;
    for (const char* key : KEYS)
        if (!document.contains(key)) return std::nullopt;
    return from_values(document["ram_gb"], document["java_path"], document["auto_update"], document["fullscreen"]);
}

std::string settings_text(const Settings& settings) {
    std::string out = "{\n  \"ram_gb\": " + std::to_string(settings.ram_gb) + ",\n  \"java_path\": ";
    // Escaped by the JSON library; bytes that are not UTF-8 become U+FFFD, so
    // the file stays readable.
    out += json(settings.java_path).dump(-1, ' ', false, json::error_handler_t::replace);
    out += ",\n  \"auto_update\": ";
    out += settings.auto_update ? "true" : "false";
    out += ",\n  \"fullscreen\": ";
    out += settings.fullscreen ? "true" : "false";
    out += "\n}";
    return out;
}

Settings load_settings_from(const std::filesystem::path& folder) {
    const auto content = read_whole_file(folder / FILE_NAME);
    if (!content) return Settings{};
    return parse_settings(*content).value_or(Settings{});
}

void save_settings_to(const std::filesystem::path& folder, const Settings& settings) {
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    // Write beside the file and rename over it, so a crash mid-write never
    // leaves a truncated settings.json behind.
    const auto target = folder / FILE_NAME;
    auto temporary = target;
    temporary += "." + std::to_string(std::random_device{}()) + ".tmp";
    if (!write_whole_file(temporary, settings_text(settings))) return;
    // One try: this runs on the window thread, and a failed write is ignored.
    if (!try_replace_file(temporary, target)) std::filesystem::remove(temporary, ignored);
}

Settings load_settings() { return load_settings_from(settings_dir()); }

void save_settings(const Settings& settings) { save_settings_to(settings_dir(), settings); }
