// The real program on the screens of common laptops at the scale players set
// there, with a desktop panel of 48 pixels: the window and its minimum lie
// inside the work area, and the settings page's lowest button is scrolled to
// with the mouse wheel and clicked. Each screen runs in an X display of its
// size (CTest gives it as KORVANE_XVFB_SCREEN and the case's name as the test
// filter), the work area announced on it as an EWMH window manager would.
#include <gtest/gtest.h>

#include <cstdio>

#include "journey_fixture.h"

namespace {

using nlohmann::json;

struct Area {
    int x = 0, y = 0, width = 0, height = 0;
};

struct Screen {
    const char* name;
    int width, height, dpi;
    Area work_area;
    int window_width, window_height;
    int min_width, min_height;
};

// 980 × 680 and 860 × 600 points at dpi / 96, as far as the work area has room.
const Screen SCREENS[] = {
    // 1225 × 850 wanted: only the height shrinks; the panel is below.
    {"1366x768_125", 1366, 768, 120, {0, 0, 1366, 720}, 1225, 720, 1075, 720},
    // 1470 × 1020 wanted: both shrink; the panel is above, so the window moves below it.
    {"1280x720_150", 1280, 720, 144, {0, 48, 1280, 672}, 1280, 672, 1280, 672},
    // 1715 × 1190 wanted: only the height shrinks.
    {"1920x1080_175", 1920, 1080, 168, {0, 0, 1920, 1032}, 1715, 1032, 1505, 1032},
    // 1470 × 1020 fits: 980 × 680 at 150 %, unchanged.
    {"1920x1080_150", 1920, 1080, 144, {0, 0, 1920, 1032}, 1470, 1020, 1290, 900},
};

class ScreenJourney : public Journey, public ::testing::WithParamInterface<Screen> {};

// Widget rectangles of one frame that intersect, as "a / b".
std::vector<std::string> overlapping(const json& state) {
    std::vector<std::string> found;
    const json widgets = state.value("widgets", json::array());
    const auto edge = [](const json& w, const char* at, const char* size) { return w[at].get<float>() + w[size].get<float>(); };
    for (std::size_t i = 0; i < widgets.size(); ++i)
        for (std::size_t j = i + 1; j < widgets.size(); ++j) {
            const json& a = widgets[i];
            const json& b = widgets[j];
            if (a["x"].get<float>() < edge(b, "x", "w") && b["x"].get<float>() < edge(a, "x", "w") &&
                a["y"].get<float>() < edge(b, "y", "h") && b["y"].get<float>() < edge(a, "y", "h"))
                found.push_back(a["label"].get<std::string>() + " / " + b["label"].get<std::string>());
        }
    return found;
}

TEST_P(ScreenJourney, WindowFitsTheWorkAreaAndTheLowestButtonIsScrolledTo) {
    const Screen& screen = GetParam();
    int root_width = 0;
    int root_height = 0;
    std::sscanf(command_output("xwininfo -root | awk '/^ *Width:/ {w = $2} /^ *Height:/ {h = $2} END {print w, h}'").c_str(),
                "%d %d", &root_width, &root_height);
    ASSERT_EQ(root_width, screen.width) << "run with KORVANE_XVFB_SCREEN=" << screen.width << "x" << screen.height << "x24";
    ASSERT_EQ(root_height, screen.height);
    set_dpi(screen.dpi);
    const Area& area = screen.work_area;
    ASSERT_EQ(std::system((std::string(KORVANE_WORK_AREA_TOOL) + " " + std::to_string(area.x) + " " +
                           std::to_string(area.y) + " " + std::to_string(area.width) + " " + std::to_string(area.height))
                              .c_str()),
              0);

    ProgramUnderTest program(steps);
    program.wait_for([](const json& s) { return widget(s, SIGN_IN).has_value(); });
    const WindowGeometry window = window_geometry();
    std::printf("%s: window %dx%d at %d,%d, minimum %dx%d\n", screen.name, window.width, window.height, window.x,
                window.y, window.min_width, window.min_height);
    program.screenshot("start");
    EXPECT_EQ(window.width, screen.window_width);
    EXPECT_EQ(window.height, screen.window_height);
    EXPECT_EQ(window.min_width, screen.min_width);
    EXPECT_EQ(window.min_height, screen.min_height);
    EXPECT_GE(window.x, area.x);
    EXPECT_GE(window.y, area.y);
    EXPECT_LE(window.x + window.width, area.x + area.width);
    EXPECT_LE(window.y + window.height, area.y + area.height);
    EXPECT_LE(window.min_width, area.width);
    EXPECT_LE(window.min_height, area.height);
    EXPECT_EQ(overlapping(program.state()), std::vector<std::string>{});

    ASSERT_TRUE(program.click(SETTINGS_TAB));
    json state = program.wait_for([](const json& s) { return s.value("show_settings", false); });
    // Shown whole: below the header and above the window's lower edge.
    const float header_bottom = (*widget(state, SETTINGS_TAB))["y"].get<float>() + (*widget(state, SETTINGS_TAB))["h"].get<float>();
    const auto shown_whole = [&](const json& s) {
        const auto button = widget(s, "Installation prüfen");
        return button && (*button)["y"].get<float>() > header_bottom &&
               (*button)["y"].get<float>() + (*button)["h"].get<float>() <= window.height;
    };
    program.screenshot("settings");
    // The mouse wheel at the page's left edge, a notch at a time, each seen
    // drawn before the next.
    const std::string wheel = "xdotool mousemove --window " + window_id() + " 20 " +
                              std::to_string(window.height * 2 / 3) + " click 5";
    for (int notches = 0; notches < 30 && !shown_whole(state); ++notches) {
        ASSERT_EQ(std::system(wheel.c_str()), 0);
        const json before = state;
        state = program.wait_for([&](const json& s) { return shown_whole(s) || s.value("widgets", json()) != before.value("widgets", json()); },
                                 std::chrono::seconds(10));
    }
    ASSERT_TRUE(shown_whole(state));
    program.screenshot("settings-scrolled");
    EXPECT_EQ(overlapping(state), std::vector<std::string>{});

    ASSERT_TRUE(program.click("Installation prüfen"));
    state = program.wait_for(
        [](const json& s) { return !s.value("busy", true) && s.value("status", "").starts_with("Installation geprüft"); });
    EXPECT_EQ(state.value("status", ""), "Installation geprüft: 12 von 12 Dateien neu geladen und repariert.");
    EXPECT_EQ(program.close(), 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenJourney, ::testing::ValuesIn(SCREENS),
                         [](const ::testing::TestParamInfo<Screen>& info) { return std::string(info.param.name); });

}  // namespace
