#include <gtest/gtest.h>

#include "auth/stored_token.h"
#include "hanging_lookup.h"
#include "journey_fixture.h"

// Closing the real window in the middle of a run: the program exits with
// status 0 because its workers heeded the stop (not because the close
// deadline ended it), and what it leaves behind lets the next start complete.

namespace {

using nlohmann::json;

TEST_F(Journey, ClosingDuringTheBrowserWaitExitsAtOnce) {
    setenv("KORVANE_MS_MODE", "aad", 1);
    ProgramUnderTest program(steps);
    ASSERT_TRUE(program.click(SIGN_IN));
    // The browser opened the sign-in page; the player never comes back.
    program.wait_for([&](const json&) { return !read_text(steps / "opened.txt").empty(); });
    ASSERT_FALSE(read_text(steps / "opened.txt").empty());
    program.screenshot("browser-wait");
    EXPECT_EQ(program.close(), 0);
    EXPECT_TRUE(program.workers_heeded_the_stop());
    EXPECT_FALSE(load_refresh_token().has_value());
}

// The update check at start looks up a name that never answers (the line's
// name server is gone); closing the window still ends the program at once.
TEST_F(Journey, ClosingDuringANameLookupThatNeverAnswersExitsAtOnce) {
    const auto marker = steps / "lookup-began";
    setenv("KORVANE_UPDATE_FEED", ("https://" + std::string(HANGING_HOST) + "/feed").c_str(), 1);
    setenv("KORVANE_TEST_LOOKUP_MARKER", marker.c_str(), 1);
    setenv("LD_PRELOAD", KORVANE_HANGING_LOOKUP, 1);
    ProgramUnderTest program(steps);
    unsetenv("LD_PRELOAD");
    unsetenv("KORVANE_TEST_LOOKUP_MARKER");
    program.wait_for([&](const json&) { return std::filesystem::exists(marker); });
    ASSERT_TRUE(std::filesystem::exists(marker)) << "the update check never looked the name up";
    EXPECT_EQ(program.close(), 0);
    EXPECT_TRUE(program.workers_heeded_the_stop());
}

TEST_F(Journey, ClosingDuringTheDeviceCodePollingExitsAtOnce) {
    world.never_confirm();
    ProgramUnderTest program(steps);
    ASSERT_TRUE(program.click(SIGN_IN));
    auto shown = program.wait_for([](const json& s) { return s.value("device_code", "") == "JOURNEY1"; });
    ASSERT_EQ(shown.value("device_code", ""), "JOURNEY1");
    program.screenshot("device-code-polling");
    EXPECT_EQ(program.close(), 0);
    EXPECT_TRUE(program.workers_heeded_the_stop());
}

TEST_F(Journey, ClosingDuringADownloadLeavesNoHalfFileAndTheNextStartInstalls) {
    const auto jar = game_dir() / "versions" / "26.1" / "26.1.jar";
    const auto part = game_dir() / "versions" / "26.1" / "26.1.jar.part";
    {
        ProgramUnderTest program(steps / "first-start");
        sign_in_with_code(program);
        world.stall_client_jar();
        ASSERT_TRUE(program.click(PLAY));
        program.wait_for([&](const json&) {
            std::error_code error;
            return std::filesystem::file_size(part, error) > 0 && !error;
        });
        ASSERT_TRUE(std::filesystem::exists(part)) << "the client JAR was not being fetched";
        program.screenshot("downloading");
        EXPECT_EQ(program.close(), 0);
        EXPECT_TRUE(program.workers_heeded_the_stop());
    }
    EXPECT_FALSE(std::filesystem::exists(jar));
    EXPECT_FALSE(std::filesystem::exists(part));

    world.release_client_jar();
    ProgramUnderTest program(steps);
    ASSERT_TRUE(program.click("Automatisch anmelden"));
    program.wait_for(signed_in);
    play(program, "game-started");
    EXPECT_EQ(last_state.value("status", ""), GAME_RUNNING);
    EXPECT_TRUE(std::filesystem::is_regular_file(jar));
    EXPECT_EQ(program.close(), 0);
    EXPECT_TRUE(program.workers_heeded_the_stop());
}

}  // namespace
