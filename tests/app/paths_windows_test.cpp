#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/paths.h"

namespace {

// The known-folder service and the APPDATA variable that Windows sets for
// every process name the same roaming folder.
std::filesystem::path roaming_from_environment() {
    const wchar_t* appdata = _wgetenv(L"APPDATA");
    return appdata ? std::filesystem::path(appdata) : std::filesystem::path();
}

TEST(Paths, FollowTheRoamingAppDataFolder) {
    const auto roaming = roaming_from_environment();
    ASSERT_FALSE(roaming.empty()) << "APPDATA is not set";
    EXPECT_EQ(settings_dir(), roaming / "KorvaneClient" / "KorvaneClient" / "config");
    EXPECT_EQ(game_dir(), roaming / ".minecraft");
}

}  // namespace
