// The real program at the display scales players use, and the whole way
// through by keyboard. Xft.dpi is set on the test's own X display the way
// xrdb sets it (the root window's RESOURCE_MANAGER); GLFW reads it when the
// program starts and gives scale dpi / 96.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>

#include "command_output.h"
#include "journey_fixture.h"

namespace {

using nlohmann::json;

struct Measured : WindowGeometry {
    float button_width = 0, button_height = 0;
    int ink_width = 0, ink_height = 0;
};

// Window size, its minimum, the sign-in button's size, and the extent of the
// ink of its label read from a screenshot of the window, saved in the
// program's folder.
Measured measure(ProgramUnderTest& program, const std::filesystem::path& folder) {
    Measured m;
    const json state = program.wait_for([](const json& s) { return widget(s, SIGN_IN).has_value(); });
    const auto button = widget(state, SIGN_IN);
    if (!button) return m;
    static_cast<WindowGeometry&>(m) = window_geometry();
    m.button_width = (*button)["w"].get<float>();
    m.button_height = (*button)["h"].get<float>();
    const std::string shot = (folder / "window.png").string();
    program.screenshot("window");
    // Inside the button, 2 pixels in from its edges: the label's ink on the fill.
    const int x = static_cast<int>(std::lround((*button)["x"].get<float>())) + 2;
    const int y = static_cast<int>(std::lround((*button)["y"].get<float>())) + 2;
    const std::string crop = std::to_string(static_cast<int>(m.button_width) - 4) + "x" +
                             std::to_string(static_cast<int>(m.button_height) - 4) + "+" + std::to_string(x) + "+" +
                             std::to_string(y);
    std::sscanf(command_output("convert '" + shot + "' -crop " + crop + " +repage -fuzz 25% -trim -format '%w %h' info:").c_str(),
                "%d %d", &m.ink_width, &m.ink_height);
    return m;
}

TEST_F(Journey, WindowButtonsAndTextFollowTheDisplayScale) {
    int ink_at_96 = 0;
    for (int dpi : {96, 120, 144, 192}) {
        SCOPED_TRACE(dpi);
        set_dpi(dpi);
        const double scale = dpi / 96.0;
        const auto folder = steps / ("dpi-" + std::to_string(dpi));
        ProgramUnderTest program(folder);
        const Measured m = measure(program, folder);
        std::printf("dpi %d (scale %.2f): window %dx%d, minimum %dx%d, sign-in button %.2fx%.2f, label ink %dx%d\n", dpi,
                    scale, m.width, m.height, m.min_width, m.min_height, m.button_width, m.button_height, m.ink_width,
                    m.ink_height);
        EXPECT_EQ(program.state().value("scale", 0.0), scale);
        EXPECT_EQ(m.width, std::lround(980 * scale));
        EXPECT_EQ(m.height, std::lround(680 * scale));
        EXPECT_EQ(m.min_width, std::lround(860 * scale));
        EXPECT_EQ(m.min_height, std::lround(600 * scale));
        EXPECT_NEAR(m.button_width, (560 - 44) * scale, 1.0);
        EXPECT_NEAR(m.button_height, 46 * scale, 0.5);
        if (dpi == 96) {
            ink_at_96 = m.ink_height;
            EXPECT_GT(ink_at_96, 8);
        } else {
            EXPECT_NEAR(m.ink_height, ink_at_96 * scale, 2.0);
        }
        EXPECT_EQ(program.close(), 0);
    }
}

// At 150 %: sign in with the device code, open the settings page, move the
// slider, and play, every step a real click on the scaled widgets.
TEST_F(Journey, AtScaleOneAndAHalfEveryClickLands) {
    set_dpi(144);
    ProgramUnderTest program(steps);
    const json start = program.wait_for([](const json& s) { return widget(s, SIGN_IN).has_value(); });
    EXPECT_EQ(start.value("scale", 0.0), 1.5);
    EXPECT_NEAR((*widget(start, SIGN_IN))["h"].get<float>(), 69.0f, 0.5f);
    sign_in_with_code(program);

    ASSERT_TRUE(program.click(SETTINGS_TAB));
    program.wait_for([](const json& s) { return s.value("show_settings", false); });
    // A quarter along the slider from 2 to 16 GB.
    ASSERT_TRUE(program.click("RAM", 0.25f));
    program.wait_for([&](const json&) { return std::filesystem::exists(settings_file()); });
    program.screenshot("settings-changed");
    const unsigned ram = json::parse(read_text(settings_file()))["ram_gb"].get<unsigned>();
    EXPECT_GE(ram, 4u);
    EXPECT_LE(ram, 7u);

    ASSERT_TRUE(program.click(START_TAB));
    play(program, "game-started");
    EXPECT_EQ(last_state.value("status", ""), GAME_RUNNING);
    const auto command = lines_of(read_text(steps / "game-command.txt"));
    EXPECT_NE(std::find(command.begin(), command.end(), "-Xmx" + std::to_string(ram) + "G"), command.end());
    EXPECT_EQ(program.close(), 0);
}

// Real key presses through the X server into the focused window. Each key
// goes down and up while the program stands still, so the program takes both
// in one frame: a press as short as that still counts, and never lasts long
// enough for ImGui to repeat it.
class KeyboardJourney : public Journey {
protected:
    // Returns once the program has drawn the frame after the one that took
    // the press, where the press's effect shows.
    void press(ProgramUnderTest& program, const std::string& key) {
        int status = -1;
        const int before = program.while_stopped(
            [&] { status = std::system(("xdotool keydown " + key + " keyup " + key).c_str()); });
        ASSERT_EQ(status, 0);
        const json after = program.wait_for([&](const json& s) {
            return s.value("key_frame", 0) > before && s.value("frame", 0) > s.value("key_frame", 0);
        });
        ASSERT_GT(after.value("key_frame", 0), before) << "the program never took the " << key << " key";
    }
    // Presses Tab until the widget shows the keyboard focus; false after a round.
    bool tab_to(ProgramUnderTest& program, const std::string& label) {
        for (int presses = 0; presses < 30; ++presses) {
            if (program.state().value("focused", "") == label) return true;
            press(program, "Tab");
            if (HasFatalFailure()) return false;
        }
        return program.state().value("focused", "") == label;
    }
};

TEST_F(KeyboardJourney, SignsInAndSavesASettingWithoutTheMouse) {
    ProgramUnderTest program(steps);
    program.wait_for([](const json& s) { return widget(s, SIGN_IN).has_value(); });
    ASSERT_EQ(std::system(("xdotool windowfocus --sync " + window_id()).c_str()), 0);

    ASSERT_TRUE(tab_to(program, SIGN_IN));
    program.screenshot("sign-in-focused");
    press(program, "Return");
    const json state = program.wait_for(signed_in);
    ASSERT_EQ(state.value("status", ""), "Angemeldet als Steve");

    ASSERT_TRUE(tab_to(program, SETTINGS_TAB));
    press(program, "space");
    ASSERT_TRUE(program.wait_for([](const json& s) { return s.value("show_settings", false); }).value("show_settings", false));
    ASSERT_TRUE(tab_to(program, "Spiel im Vollbild starten"));
    press(program, "space");
    program.wait_for([&](const json&) { return read_text(settings_file()).find("\"fullscreen\": true") != std::string::npos; });
    EXPECT_TRUE(json::parse(read_text(settings_file()))["fullscreen"].get<bool>());
    // Shift+Tab goes back, with Shift too pressed and released within one frame.
    press(program, "Tab");
    ASSERT_NE(program.state().value("focused", ""), "Spiel im Vollbild starten");
    press(program, "shift+Tab");
    EXPECT_EQ(program.state().value("focused", ""), "Spiel im Vollbild starten");
    ASSERT_TRUE(tab_to(program, "💾  Speichern"));
    program.screenshot("save-focused");
    press(program, "Return");
    EXPECT_EQ(program.wait_for_status("Einstellungen gespeichert.").value("status", ""), "Einstellungen gespeichert.");
    EXPECT_EQ(program.close(), 0);
}

}  // namespace
