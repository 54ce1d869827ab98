/*
 * Drives the real program through two failures and one repair, and checks the German text the
 * player gets to read. Each test prepares the fake services or the settings file first, then
 * clicks through the program and compares its published state, its log lines or the files on disk.
 * The run helpers leave the final state in last_state, which the assertions after them read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "journey_fixture.h"

namespace {

using nlohmann::json;

// A state without the busy key counts as busy, so a wait on it goes on.
bool idle(const json& state) { return !state.value("busy", true); }

std::vector<std::string> log_of(const json& state) {
    std::vector<std::string> lines;
    for (const auto& line : state.value("log_lines", json::array())) lines.push_back(line.get<std::string>());
    return lines;
}

// What the X11 clipboard holds, read by another client than the program.
std::string clipboard_text() {
    std::string text;
    if (FILE* pipe = popen("xclip -o -selection clipboard 2>/dev/null", "r")) {
        char buffer[4096];
        // fread gives 0 at the end of the output as well as on an error, so an empty clipboard and
        // a failed xclip both come back as an empty string.
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
        pclose(pipe);
    }
    return text;
}

TEST_F(Journey, RefusedSignInShowsItsHintInTheLogView) {
    world.refuse_xsts(2148916233);
    ProgramUnderTest program(steps);
    ASSERT_TRUE(program.click(SIGN_IN));
    // Being idle is also true just before the click takes effect; the opened details view shows
    // that the attempt has really ended.
    auto state = program.wait_for([](const json& s) { return idle(s) && s.value("show_details", false); });
    // The state is already captured above, so this pause affects the screenshot and not the
    // checks.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    program.screenshot("xsts-refused");
    EXPECT_EQ(state.value("status", ""), "Fehler: " + world.base() +
                                             "/xsts.auth.xboxlive.com/xsts/authorize -> HTTP 401 Unauthorized");
    EXPECT_EQ(log_of(state), (std::vector<std::string>{
                                 "Hinweis: Dieses Microsoft-Konto hat noch kein Xbox-Profil. Melde dich einmal auf "
                                 "https://www.xbox.com/live an und lege ein Profil an, dann versuche es erneut."}));
    EXPECT_EQ(program.close(), 0);
}

TEST_F(Journey, EarlyCrashWithOutOfMemoryShowsItsHintAndTheLogIsCopied) {
    std::filesystem::create_directories(settings_file().parent_path());
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the program starts. The 2 GB given here come back in the hint as "derzeit 2 GB".
    std::ofstream(settings_file()) << R"({"ram_gb": 2, "java_path": "", "auto_update": false, "fullscreen": false})";
    world.set_game_arguments({"--exhaustHeap", "1"});
    ProgramUnderTest program(steps);
    sign_in_with_code(program);
    play(program, "out-of-memory");
    const std::string status = last_state.value("status", "");
    EXPECT_TRUE(status.starts_with("Fehler: Minecraft wurde sofort beendet (Exit-Code 1). Details im Log: ")) << status;
    const auto log = log_of(last_state);
    // The JVM's own report is in the tail; the hint follows the tail.
    ASSERT_GE(log.size(), 2u);
    EXPECT_NE(std::find(log.begin(), log.end(),
                        "Exception in thread \"main\" java.lang.OutOfMemoryError: Java heap space"),
              log.end());
    EXPECT_EQ(log.back(), "Hinweis: Dem Spiel ist der Arbeitsspeicher ausgegangen (OutOfMemoryError). Stelle in den "
                          "Einstellungen mehr RAM ein (derzeit 2 GB) und starte erneut.");

    ASSERT_TRUE(program.click("Log kopieren"));
    std::string copied;
    // The click returns before the copy is known to be done, so the clipboard is polled; the
    // lambda keeps the text it last read in copied.
    program.wait_for([&](const json&) { return !(copied = clipboard_text()).empty(); });
    std::string expected;
    for (const auto& line : log) expected += line + "\n";
    EXPECT_EQ(copied, expected);
    // This is the access token the fake Minecraft login hands out; the copied log must not contain
    // it.
    EXPECT_EQ(copied.find("mc-access-token"), std::string::npos);
    EXPECT_EQ(program.close(), 0);
}

TEST_F(Journey, InstallationCheckRepairsACutAsset) {
    ProgramUnderTest program(steps);
    ASSERT_TRUE(program.click("  ⚙ Einstellungen  "));
    program.wait_for([](const json& s) { return s.value("show_settings", false); });
    // On an empty game folder the check fetches every file.
    run_from(program, "Installation prüfen", "checked");
    ASSERT_EQ(last_state.value("status", ""), "Installation geprüft: 12 von 12 Dateien neu geladen und repariert.");

    std::filesystem::path asset;
    // The last regular file found wins; which asset gets cut does not matter to the counts below.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(game_dir() / "assets" / "objects"))
        if (entry.is_regular_file()) asset = entry.path();
    ASSERT_FALSE(asset.empty());
    const std::string whole = read_text(asset);
    std::filesystem::resize_file(asset, whole.size() / 2);

    // The same button works twice because run_from compares the run counters with their values
    // before the click. One cut file must give "1 von 12", with the other 11 left alone.
    run_from(program, "Installation prüfen", "repaired");
    EXPECT_EQ(last_state.value("status", ""), "Installation geprüft: 1 von 12 Dateien neu geladen und repariert.");
    EXPECT_EQ(read_text(asset), whole);
    EXPECT_EQ(program.close(), 0);
}

}  // namespace
