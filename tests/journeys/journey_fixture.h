#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "command_output.h"
#include "core/text_lines.h"
#include "fixtures_java.h"
#include "journey_world.h"
#include "program_under_test.h"
#include "shell_script.h"
#include "temp_dir.h"

inline const std::string PLAY = "▶  Spielen (26.1)";
inline const std::string SETTINGS_TAB = "  ⚙ Einstellungen  ";
inline const std::string START_TAB = "  🏠 Start  ";
inline const std::string SIGN_IN = "Mit Microsoft anmelden";
inline const std::string GAME_RUNNING = "Minecraft läuft — viel Spaß! 🎮";

inline std::string read_text(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

inline std::vector<std::string> lines_of(const std::string& text) {
    const auto lines = split_lines(text);
    return {lines.begin(), lines.end()};
}

// Sets Xft.dpi on the test's X display the way xrdb does (the root window's
// RESOURCE_MANAGER); GLFW reads it when the program starts and gives scale
// dpi / 96.
inline void set_dpi(int dpi) {
    const std::string command = "xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER 'Xft.dpi:\t" +
                                std::to_string(dpi) + "\n'";
    ASSERT_EQ(std::system(command.c_str()), 0);
}

inline std::string window_id() { return command_output("xdotool search --name '^KorvaneClient$' | head -n 1"); }

// The program's window as the X server has it: its place on the screen, its
// size and the minimum size it asks for.
struct WindowGeometry {
    int x = 0, y = 0;
    int width = 0, height = 0;
    int min_width = 0, min_height = 0;
};

inline WindowGeometry window_geometry() {
    WindowGeometry g;
    const std::string id = window_id();
    const std::string where = command_output("xdotool getwindowgeometry " + id);
    if (const auto at = where.find("Position: "); at != std::string::npos)
        std::sscanf(where.c_str() + at, "Position: %d,%d", &g.x, &g.y);
    if (const auto at = where.find("Geometry: "); at != std::string::npos)
        std::sscanf(where.c_str() + at, "Geometry: %dx%d", &g.width, &g.height);
    std::sscanf(command_output("xprop -id " + id + " WM_NORMAL_HINTS | sed -n 's/.*minimum size: //p'").c_str(),
                "%d by %d", &g.min_width, &g.min_height);
    return g;
}

// The widget with that label in a frame's state.
inline std::optional<nlohmann::json> widget(const nlohmann::json& state, const std::string& label) {
    for (const auto& seen : state.value("widgets", nlohmann::json::array()))
        if (seen["label"] == label) return seen;
    return std::nullopt;
}

inline bool signed_in(const nlohmann::json& state) { return state.value("signed_in", "") == JOURNEY_PLAYER && !state.value("busy", true); }

// One player's machine: a home folder, "java" on PATH (a Java 25 wrapper
// around the installed JVM that also notes each game command line), a
// browser, and the fake internet. The screenshots and logs of every step stay
// in the build folder.
class Journey : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        steps = std::filesystem::path(KORVANE_JOURNEY_OUTPUT) / test->name();
        std::filesystem::remove_all(steps);
        std::filesystem::create_directories(steps);
        home = sandbox.path() / "home";
        std::filesystem::create_directories(home);
        setenv("HOME", home.c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("KORVANE_MS_MODE");
        unsetenv("KORVANE_MS_CLIENT_ID");
        unsetenv("KORVANE_UPDATE_FEED");
        setenv("KORVANE_TEST_SERVICE_BASE", world.base().c_str(), 1);

        const auto bin = sandbox.path() / "bin";
        std::filesystem::create_directories(bin);
        // The game's arguments come in an argument file, one quoted argument a
        // line; the quotes go (the arguments checked hold no escapes).
        write_shell_script(bin, "java",
                           "if [ \"$1\" != -version ]; then sed 's/^\"//; s/\"$//' \"${1#@}\" > '" +
                               (steps / "game-command.txt").string() + "'; fi\nexec '" +
                               java25_wrapper().string() + "' \"$@\"");
        setenv("PATH", (bin.string() + ":" + std::getenv("PATH")).c_str(), 1);
        // The device-code page needs no browser here: the fake confirms by itself.
        setenv("BROWSER", write_shell_script(bin, "browser", "echo \"$1\" >> '" + (steps / "opened.txt").string() + "'").c_str(), 1);
    }

    std::filesystem::path game_dir() const { return home / ".minecraft"; }
    std::filesystem::path settings_file() const { return home / ".config" / "KorvaneClient" / "settings.json"; }

    // Signs in with the device code on a program showing the start page.
    void sign_in_with_code(ProgramUnderTest& program) {
        ASSERT_TRUE(program.click(SIGN_IN));
        auto shown = program.wait_for([](const nlohmann::json& s) { return s.value("device_code", "") == "JOURNEY1"; });
        ASSERT_EQ(shown.value("device_code", ""), "JOURNEY1");
        program.screenshot("device-code");
        auto state = program.wait_for(signed_in);
        ASSERT_EQ(state.value("status", ""), "Angemeldet als Steve");
        program.screenshot("signed-in");
    }

    // Clicks the button and waits for the run it starts to end; the state it
    // ended with goes to last_state. Screenshots STEP-busy once the run has
    // begun and STEP at its end.
    void run_from(ProgramUnderTest& program, const std::string& button, const std::string& step) {
        const nlohmann::json before = program.state();
        const int started = before.value("runs_started", 0);
        const int finished = before.value("runs_finished", 0);
        ASSERT_TRUE(program.click(button));
        program.wait_for([&](const nlohmann::json& s) { return s.value("runs_started", 0) > started; });
        program.screenshot(step + "-busy");
        last_state = program.wait_for([&](const nlohmann::json& s) { return s.value("runs_finished", 0) > finished; },
                                      std::chrono::seconds(90));
        ASSERT_EQ(last_state.value("runs_finished", 0), finished + 1) << "the run did not end";
        program.screenshot(step);
    }

    void play(ProgramUnderTest& program, const std::string& step) { run_from(program, PLAY, step); }

    TempDir sandbox;
    JourneyWorld world;
    std::filesystem::path home;
    std::filesystem::path steps;
    nlohmann::json last_state;
};
