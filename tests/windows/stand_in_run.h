#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/session.h"
#include "core/settings.h"
#include "core/whole_file.h"
#include "game/game_worker.h"
#include "game_fake_services.h"
#include "temp_dir.h"

// Whole game runs under Wine: the real game worker against the game fakes on
// 127.0.0.1, with the Java stand-in (java.exe, built beside the test
// executables) as the Java runtime, in a user folder whose name needs quoting
// on a command line and UTF-16 in the API.

// What the stand-in wrote beside itself when it was started as the game.
struct StandInReport {
    std::string program;          // its argv[0]
    std::string cwd;
    std::uint32_t pid = 0;
    bool parsers_agree = false;   // the C runtime and CommandLineToArgvW read the same arguments
    std::string foreign_handles;  // inherited files, pipes and devices beyond the standard handles
    std::vector<std::string> arguments;
};

// A path as UTF-8 text.
std::string utf8(const std::filesystem::path& path);

class StandInRun : public testing::Test {
protected:
    StandInRun();

    // One whole game worker run into game_folder; the events it sent, Finished included.
    std::vector<std::string> run(const Settings& settings, const std::filesystem::path& game_folder);
    // The settings that name the stand-in, as a player would set them.
    Settings stand_in_settings() const;
    // The report of the last start as the game; nothing when there was none.
    std::optional<StandInReport> report() const;
    // Every argument the launcher builds for the fixture in game_folder, in order.
    std::vector<std::string> expected_arguments(const std::filesystem::path& game_folder, bool fullscreen) const;

    const Session session{"0b5f1a2c-uuid", "Steve", "access-token.part2"};
    TempDir dir;
    // A blank, a non-ASCII letter and an apostrophe.
    const std::filesystem::path user = dir.path() / u8"Zoë O'Brien";
    const std::filesystem::path roaming = user / "AppData" / "Roaming";
    const std::filesystem::path game_dir = roaming / ".minecraft";
    // A copy of the stand-in in a folder with blanks.
    const std::filesystem::path java = user / "jdk 25" / "bin" / "java.exe";
    GameFakeServices services;
};
