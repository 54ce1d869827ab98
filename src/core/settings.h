#pragma once
#include <cstdint>
#include <string>

// The four player choices, in the order they are written to settings.json.
struct Settings {
    std::uint32_t ram_gb = 4;
    std::string java_path;
    bool auto_update = true;
    bool fullscreen = false;

    bool operator==(const Settings&) const = default;
};
