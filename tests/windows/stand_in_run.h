#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/game_worker.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/whole_file.h"
#include "game_fake_services.h"
#include "temp_dir.h"

// Whole game runs under Wine: the real game worker against the game fakes on
// 127.0.0.1, with the Java stand-in (java.exe, built beside the test
// executables) as the Java runtime, in a user folder whose name needs quoting
// on a command line and UTF-16 in the API, or one whose letters the ANSI code
// page lacks.

// What the stand-in wrote beside itself when it was started as the game.
struct StandInReport {
    std::string program;          // its argv[0]
    std::string cwd;
    std::uint32_t pid = 0;
    bool parsers_agree = false;   // the C runtime and CommandLineToArgvW read the same arguments
    std::string foreign_handles;  // inherited files, pipes and devices beyond the standard handles
    std::string unopened;         // the paths it was given that it could not open as received
    std::vector<std::string> arguments;
};

// A path as UTF-8 text.
std::string utf8(const std::filesystem::path& path);

// An existing path's short 8.3 form, as Windows gives it, as UTF-8 text.
std::string short_form(const std::filesystem::path& path);

// User folders: a blank, a non-ASCII letter of code page 1252 and an
// apostrophe; and Cyrillic, Turkish and Polish letters that 1252 lacks.
inline constexpr const char8_t* LATIN_USER = u8"Zoë O'Brien";
inline constexpr const char8_t* FOREIGN_USER = u8"Дмитрий Ayşe Michał";

class StandInRun : public testing::Test {
protected:
    explicit StandInRun(const std::filesystem::path& user_folder = LATIN_USER);

    // One whole game worker run into game_folder; the events it sent, Finished included.
    std::vector<std::string> run(const Settings& settings, const std::filesystem::path& game_folder);
    // The settings that name the stand-in, as a player would set them.
    Settings stand_in_settings() const;
    // The report of the last start as the game; nothing when there was none.
    std::optional<StandInReport> report() const;
    // Every argument the launcher builds for the fixture in game_folder, in
    // order: its paths as they are, or those in the game folder relative to it.
    enum class Paths { Absolute, RelativeToGameFolder };
    std::vector<std::string> expected_arguments(const std::filesystem::path& game_folder, bool fullscreen,
                                                Paths paths = Paths::Absolute) const;

    const Session session{"0b5f1a2c-uuid", "Steve", "access-token.part2"};
    TempDir dir;
    const std::filesystem::path user;
    const std::filesystem::path roaming = user / "AppData" / "Roaming";
    const std::filesystem::path game_dir = roaming / ".minecraft";
    // A copy of the stand-in in a folder with blanks.
    const std::filesystem::path java = user / "jdk 25" / "bin" / "java.exe";
    GameFakeServices services;
};
