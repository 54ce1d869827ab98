#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "app/paths.h"

namespace {

// Sets or clears an environment variable for the life of the object.
class EnvOverride {
public:
    EnvOverride(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~EnvOverride() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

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
