/*
 * Runs the launcher as a real program on an X display and walks it through whole player journeys,
 * with the fixture's fake internet behind it. A test starts a ProgramUnderTest, clicks widgets by
 * their visible label and waits on the state the program publishes, then checks status texts,
 * files in the sandboxed home or the requests that reached the fake. Environment changes have to
 * come before the program object, since the child takes its environment at start. Journeys that
 * start the game sign in first, and run_from leaves the finished run's state in last_state for the
 * checks.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "auth/stored_token.h"
#include "eventually.h"
#include "hang_guard.h"
#include "journey_fixture.h"
#include "platform/process.h"

namespace {

using nlohmann::json;

// Starts from an empty home, so the installation and the files checked below come from this one
// run of the program.
TEST_F(Journey, FirstStartSignsInWithCodeInstallsAndStartsTheGame) {
    ProgramUnderTest program(steps);
    auto start = program.wait_for([](const json& s) { return s.value("status", "") == "Nicht angemeldet"; });
    // The fallback differs from the expected empty text, so a state without the field fails here
    // instead of passing as signed out.
    EXPECT_EQ(start.value("signed_in", "x"), "");
    program.screenshot("start");

    sign_in_with_code(program);
    play(program, "game-started");
    EXPECT_EQ(last_state.value("status", ""), GAME_RUNNING);

    // The installation as laid down, with the launch log of the game.
    EXPECT_TRUE(std::filesystem::is_regular_file(game_dir() / "versions" / "26.1" / "26.1.jar"));
    EXPECT_TRUE(std::filesystem::is_regular_file(game_dir() / "versions" / "26.1" / "natives" / FIXTURE_NATIVE_FILE));
    EXPECT_TRUE(std::filesystem::is_regular_file(game_dir() / "mods" / "fabric-api-0.153.0+26.1.2.jar"));
    EXPECT_TRUE(std::filesystem::is_directory(game_dir() / "assets" / "objects"));
    EXPECT_TRUE(std::filesystem::is_regular_file(game_dir() / "korvaneclient-launch.log"));
    EXPECT_TRUE(std::filesystem::is_regular_file(game_dir() / FAKE_GAME_REPORT));
    const auto log = last_state.value("log_lines", json::array());
    // Indexing a const JSON array past its end is undefined, so the test has to stop here when the
    // log is empty.
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0], "Java erkannt: Version 25");
    // Nothing was changed on the settings page, so nothing was written.
    EXPECT_FALSE(std::filesystem::exists(settings_file()));
    // close() gives no value for a hang or a late end, so this comparison fails for those as well
    // as for another exit code.
    EXPECT_EQ(program.close(), 0);
}

// The launcher runs once per user: a second start opens no window of its
// own, brings the running one forward (the input focus, taken away first,
// comes back to it) and exits with 0.
TEST_F(Journey, SecondStartBringsTheRunningWindowForwardAndExits) {
    ProgramUnderTest program(steps);
    program.wait_for([](const json& s) { return s.value("status", "") == "Nicht angemeldet"; });
    // Without head, a second window would add a second line to this output, so the same search
    // further down notices it.
    const std::string window = command_output("xdotool search --name '^KorvaneClient$'");
    // xwininfo prints the root window's id as the fourth word of its "Window id:" line; focusing
    // the root takes the focus from the launcher.
    command_output("xdotool windowfocus $(xwininfo -root | awk '/Window id:/ {print $4}')");
    // If the focus had stayed, the last focus check would pass without the second start doing
    // anything.
    ASSERT_NE(command_output("xdotool getwindowfocus"), window);

    auto second = run_captured(KORVANE_PROGRAM, {}, HANG_GUARD);
    ASSERT_TRUE(second) << "the second start did not end";
    EXPECT_EQ(second->exit_code, 0);
    EXPECT_EQ(command_output("xdotool search --name '^KorvaneClient$'"), window) << "one window, the first";
    EXPECT_TRUE(eventually([&] { return command_output("xdotool getwindowfocus") == window; }));
    EXPECT_EQ(program.close(), 0);
}

// Two programs share one home here. The first lives in its own block because it must be closed
// before the second starts: while it ran, the second would hand over to it and exit. Its separate
// folder keeps its state file and screenshots apart from the second's.
TEST_F(Journey, SecondStartSignsInFromTheKeyringAndFetchesOnlyTheDocuments) {
    {
        ProgramUnderTest first(steps / "first-start");
        sign_in_with_code(first);
        play(first, "game-started");
        ASSERT_EQ(last_state.value("status", ""), GAME_RUNNING);
        ASSERT_EQ(first.close(), 0);
    }
    ProgramUnderTest program(steps);
    auto state = program.wait_for([](const json& s) { return s.value("has_stored_token", false); });
    // wait_for returns its last state even on a timeout, so the condition is checked again.
    ASSERT_TRUE(state.value("has_stored_token", false));
    program.screenshot("start-with-token");
    ASSERT_TRUE(program.click("Automatisch anmelden"));
    state = program.wait_for(signed_in);
    ASSERT_EQ(state.value("status", ""), "Angemeldet als Steve");

    // The update check of each start has been answered, so none comes later.
    program.wait_for([&](const json&) { return world.update_checks_answered() == 2; });
    // One answer for each of the two starts. This is checked before the requests are cleared,
    // because a late update check would land in the list compared below.
    ASSERT_EQ(world.update_checks_answered(), 2u);
    // Forgets the sign-in and the first installation, so the exact list below covers this play
    // alone: a library, asset or mod fetched again would be an extra entry and fail it.
    world.clear_requests();
    play(program, "game-started-again");
    EXPECT_EQ(last_state.value("status", ""), GAME_RUNNING);
    // The loader profile is asked for beside the manifest.
    EXPECT_EQ(world.requested_paths_by_name(),
              (std::vector<std::string>{"/meta.fabricmc.net/v2/versions/loader/26.1/0.19.3/profile/json",
                                        FIXTURE_VERSION_PATH,
                                        "/piston-meta.mojang.com/mc/game/version_manifest_v2.json"}));
    EXPECT_EQ(program.close(), 0);
}

// Signs in through the browser redirect instead of a device code. The mode and the browser script
// replace the fixture's settings before the program starts; Chromium runs headless and writes the
// final page's DOM to a file the test can read.
TEST_F(Journey, BrowserSignInShowsTheSuccessPageInChromium) {
    setenv("KORVANE_MS_MODE", "aad", 1);
    const auto dom = steps / "browser-page.html";
    // The script touches this marker after Chromium has exited, so once it exists the DOM dump is
    // complete.
    const auto dumped = steps / "browser-done";
    const auto profile = sandbox.path() / "chromium-profile";
    setenv("BROWSER",
           write_shell_script(sandbox.path() / "bin", "chromium-browser",
                              "chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run"
                              " --disable-background-networking --disable-component-update --disable-sync"
                              " --user-data-dir='" + profile.string() + "' --dump-dom \"$1\" > '" + dom.string() +
                                  "' 2>'" + (steps / "chromium.log").string() + "'\ntouch '" + dumped.string() + "'")
               .c_str(),
           1);
    ProgramUnderTest program(steps);
    program.screenshot("start-aad");
    ASSERT_TRUE(program.click(SIGN_IN));
    auto state = program.wait_for(signed_in, std::chrono::seconds(90));
    program.screenshot("signed-in");
    EXPECT_EQ(state.value("status", ""), "Angemeldet als Steve");
    // Chromium may still be writing the page when the sign-in completes.
    program.wait_for([&](const json&) { return std::filesystem::exists(dumped); });
    ASSERT_TRUE(std::filesystem::exists(dumped)) << "Chromium has not ended";
    const std::string page = read_text(dom);
    EXPECT_NE(page.find("Erfolgreich angemeldet ✅"), std::string::npos) << page;
    EXPECT_NE(page.find("Du kannst dieses Fenster schließen und zum KorvaneClient-Launcher zurückkehren."),
              std::string::npos);
    EXPECT_EQ(program.close(), 0);
}

// One program goes through two kinds of failure without a restart, so the recovery seen is that of
// the running launcher, not of a fresh one.
TEST_F(Journey, FailuresAreShownAndTheNextRunRecovers) {
    ProgramUnderTest program(steps);
    sign_in_with_code(program);

    // The file server goes down during the installation.
    world.set_assets_down(true);
    play(program, "server-down");
    const std::string failed = last_state.value("status", "");
    EXPECT_TRUE(failed.starts_with("Fehler: Download fehlgeschlagen: ")) << failed;
    EXPECT_NE(failed.find("(HTTP 503 Service Unavailable)"), std::string::npos) << failed;
    EXPECT_TRUE(last_state.value("show_details", false));
    // The log view explains it in its last line.
    const auto explained = last_state.value("log_lines", json::array());
    ASSERT_FALSE(explained.empty());
    EXPECT_EQ(explained.back(), "Hinweis: Der Server 127.0.0.1 ist gerade überlastet oder außer Betrieb. Das liegt nicht "
                                "an deinem Computer — versuche es später noch einmal.");
    world.set_assets_down(false);
    play(program, "server-back");
    EXPECT_EQ(last_state.value("status", ""), GAME_RUNNING);

    // A game that exits at once: its log tail, then the early-exit text.
    world.set_game_arguments({"--exitCode", "3", "--lines", "80"});
    play(program, "game-exits");
    const std::string exited = last_state.value("status", "");
    EXPECT_TRUE(exited.starts_with("Fehler: Minecraft wurde sofort beendet (Exit-Code 3). Details im Log: ")) << exited;
    // The last 60 lines of the launch log: 80 numbered lines, then standard error.
    const auto log = last_state.value("log_lines", json::array());
    // Guards the indexing below: with fewer than 60 entries, log.size() - 60 would wrap around, as
    // the size is unsigned.
    ASSERT_GE(log.size(), 60u);
    EXPECT_EQ(log[log.size() - 60], "game line 22");
    EXPECT_EQ(log[log.size() - 2], "game line 80");
    EXPECT_EQ(log.back(), "game stderr");
    EXPECT_TRUE(last_state.value("show_details", false));
    EXPECT_EQ(program.close(), 0);
}

TEST_F(Journey, RefusedRefreshForgetsTheStoredToken) {
    {
        ProgramUnderTest first(steps / "first-start");
        sign_in_with_code(first);
        ASSERT_EQ(first.close(), 0);
    }
    // Shows that a token was stored, without which the check at the end would pass on an empty
    // store.
    ASSERT_TRUE(load_refresh_token().has_value());
    world.refuse_refresh();
    ProgramUnderTest program(steps);
    ASSERT_TRUE(program.click("Automatisch anmelden"));
    // Idle alone is not enough: right after the click the state can still be the idle one from
    // before, so the status must have changed too.
    auto state = program.wait_for([](const json& s) { return !s.value("busy", true) && s.value("status", "") != "Nicht angemeldet"; });
    program.screenshot("refresh-refused");
    // The part after the prefixes is the error_description that the fake sends with its refusal.
    EXPECT_EQ(state.value("status", ""), "Fehler: refresh: Das Token wurde widerrufen.");
    EXPECT_FALSE(load_refresh_token().has_value());
    EXPECT_EQ(program.close(), 0);
}

TEST_F(Journey, SettingsChangesAreSavedAtOnceAndReachTheNextGame) {
    ProgramUnderTest program(steps);
    sign_in_with_code(program);
    ASSERT_TRUE(program.click("  ⚙ Einstellungen  "));
    program.wait_for([](const json& s) { return s.value("show_settings", false); });
    // The click lands at nine tenths of the widget's width. The resulting figure is read back from
    // the file instead of being fixed here; the test asks only for more than 4.
    ASSERT_TRUE(program.click("RAM", 0.9f));
    ASSERT_TRUE(program.click("Spiel im Vollbild starten"));
    // Waits for the file itself, as no save button is clicked; fullscreen is the later of the two
    // changes.
    program.wait_for([&](const json&) { return read_text(settings_file()).find("\"fullscreen\": true") != std::string::npos; });
    program.screenshot("settings-changed");
    const auto saved = json::parse(read_text(settings_file()));
    EXPECT_TRUE(saved["fullscreen"].get<bool>());
    const auto ram = saved["ram_gb"].get<unsigned>();
    EXPECT_GT(ram, 4u);

    ASSERT_TRUE(program.click("  🏠 Start  "));
    play(program, "game-started");
    EXPECT_EQ(last_state.value("status", ""), GAME_RUNNING);
    const auto command = lines_of(read_text(steps / "game-command.txt"));
    ASSERT_FALSE(command.empty());
    // With 6 saved as ram_gb, this looks for the line -Xmx6G.
    EXPECT_NE(std::find(command.begin(), command.end(), "-Xmx" + std::to_string(ram) + "G"), command.end());
    EXPECT_EQ(command.back(), "--fullscreen");
    EXPECT_EQ(program.close(), 0);
}

}  // namespace
