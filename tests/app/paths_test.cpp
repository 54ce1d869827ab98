/*
 * Pins the folders for given HOME and XDG_CONFIG_HOME values: the latter wins for settings when
 * set, the game folder follows HOME, and with both unset the paths are relative to the working
 * directory.
 */
#include <gtest/gtest.h>

#include "app/paths.h"
#include "env_override.h"

namespace {

TEST(Paths, FollowTheUserFolders) {
    EnvOverride home("HOME", "/home/player");
    {
        EnvOverride xdg("XDG_CONFIG_HOME", nullptr);
        EXPECT_EQ(settings_dir(), std::filesystem::path("/home/player/.config/KorvaneClient"));
    }
    EnvOverride xdg("XDG_CONFIG_HOME", "/cfg");
    EXPECT_EQ(settings_dir(), std::filesystem::path("/cfg/KorvaneClient"));
    EXPECT_EQ(game_dir(), std::filesystem::path("/home/player/.minecraft"));
}

TEST(Paths, FallBackToTheWorkingDirectory) {
    EnvOverride home("HOME", nullptr);
    EnvOverride xdg("XDG_CONFIG_HOME", nullptr);
    EXPECT_EQ(settings_dir(), std::filesystem::path("."));
    EXPECT_EQ(game_dir(), std::filesystem::path(".minecraft"));
}

}  // namespace
