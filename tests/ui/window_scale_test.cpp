// The real window under Xvfb (at 96 dpi, scale 1, on a screen that holds it at
// scale 2): a scale change while it runs, and the colours as they reach the
// screen.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "app/launcher_app.h"
#include "command_output.h"
#include "env_override.h"
#include "temp_dir.h"
#include "ui/fonts.h"
#include "ui/frame.h"
#include "ui/native_window.h"
#include "ui/palette.h"
#include "ui/scale.h"

namespace {

using Rgb = std::array<double, 3>;

Rgb rgb_of(ImU32 colour) {
    return {static_cast<double>((colour >> IM_COL32_R_SHIFT) & 0xFF), static_cast<double>((colour >> IM_COL32_G_SHIFT) & 0xFF),
            static_cast<double>((colour >> IM_COL32_B_SHIFT) & 0xFF)};
}

// A colour given premultiplied with alpha `alpha`, laid over a background.
Rgb over(Rgb premultiplied, double alpha, Rgb background) {
    Rgb result;
    for (int i = 0; i < 3; ++i) result[i] = std::min(255.0, premultiplied[i] + (1 - alpha / 255) * background[i]);
    return result;
}

int pixels_near(const NativeWindow::Pixels& pixels, Rgb colour, double tolerance) {
    int count = 0;
    for (std::size_t i = 0; i + 2 < pixels.rgb.size(); i += 3) {
        bool near = true;
        for (int c = 0; c < 3; ++c) near = near && std::abs(pixels.rgb[i + c] - colour[c]) <= tolerance;
        count += near ? 1 : 0;
    }
    return count;
}

class WindowTest : public ::testing::Test {
protected:
    // One frame as the program draws it; the pixels read before presenting.
    NativeWindow::Pixels frame() {
        window->wait(std::chrono::milliseconds(0));
        window->begin_frame();
        update_frame(*app);
        window->render();
        NativeWindow::Pixels pixels = window->read_pixels();
        window->present();
        return pixels;
    }

    TempDir home;
    EnvOverride home_variable{"HOME", home.path().c_str()};
    EnvOverride config_home{"XDG_CONFIG_HOME", (home.path() / "config").c_str()};
    std::optional<NativeWindow> window{open_native_window().value()};
    std::optional<LauncherApp> app{create_launcher_app(window->redraw_handle(), Workers{}, TokenStore{})};
};

TEST_F(WindowTest, ScaleChangeRebuildsTheFontsAndKeepsTheSizeInPoints) {
    NativeWindow::Pixels before;
    for (int i = 0; i < 3; ++i) before = frame();
    ASSERT_EQ(before.width, 980);
    ASSERT_EQ(before.height, 680);
    const Rgb fill = rgb_of(palette::primary_fill);
    const int button_before = pixels_near(before, fill, 1);
    EXPECT_GT(button_before, 516 * 40);

    window->raise_scale_change(2.0f);
    NativeWindow::Pixels after;
    for (int i = 0; i < 4; ++i) after = frame();
    EXPECT_EQ(display_scale(), 2.0f);
    EXPECT_EQ(font_of(14_pt)->FontSize, 2 * 14);
    EXPECT_EQ(after.width, 1960);
    EXPECT_EQ(after.height, 1360);
    // The primary button is drawn twice as wide and high.
    EXPECT_NEAR(pixels_near(after, fill, 1), 4.0 * button_before, 0.05 * 4 * button_before);

    window->raise_scale_change(1.0f);
    for (int i = 0; i < 4; ++i) after = frame();
    EXPECT_EQ(after.width, 980);
    EXPECT_EQ(pixels_near(after, fill, 1), button_before);
}

// On a work area too small for the window at scale 2, a scale change fits the
// window and its minimum into it; back at scale 1 the window has its size in
// points again, not the one the small work area forced on it.
TEST_F(WindowTest, ScaleChangeFitsTheWindowToTheWorkArea) {
    app.reset();
    window.reset();
    ASSERT_EQ(std::system(KORVANE_WORK_AREA_TOOL " 0 40 2560 1000"), 0);
    window.emplace(open_native_window().value());
    app.emplace(create_launcher_app(window->redraw_handle(), Workers{}, TokenStore{}));
    const auto minimum = [] {
        return command_output("xprop -name KorvaneClient WM_NORMAL_HINTS | sed -n 's/.*minimum size: //p'");
    };
    NativeWindow::Pixels pixels;
    for (int i = 0; i < 3; ++i) pixels = frame();
    EXPECT_EQ(pixels.width, 980);
    EXPECT_EQ(pixels.height, 680);

    window->raise_scale_change(2.0f);
    for (int i = 0; i < 4; ++i) pixels = frame();
    EXPECT_EQ(pixels.width, 1960);
    EXPECT_EQ(pixels.height, 1000);
    EXPECT_EQ(minimum(), "1720 by 1000");

    window->raise_scale_change(1.0f);
    for (int i = 0; i < 4; ++i) pixels = frame();
    EXPECT_EQ(pixels.width, 980);
    EXPECT_EQ(pixels.height, 680);
    EXPECT_EQ(minimum(), "860 by 600");
}

// A press and its release that reach the window together are taken in one
// poll: ImGui sees the button down in that frame and the release, which makes
// the click, only in the next, so the window must not wait for an event first.
TEST_F(WindowTest, PressAndReleaseInOnePollAskForAnotherFrame) {
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_FALSE(window->release_unseen());
    const std::string id = command_output("xdotool search --name '^KorvaneClient$' | head -n 1");
    ASSERT_EQ(std::system(("xdotool mousemove --window " + id + " 20 400 mousedown 1 mouseup 1").c_str()), 0);
    frame();
    EXPECT_TRUE(ImGui::GetIO().MouseDown[0]);
    EXPECT_TRUE(window->release_unseen());
    frame();
    EXPECT_FALSE(ImGui::GetIO().MouseDown[0]);
    EXPECT_FALSE(window->release_unseen());
}

// The avatar's two halves, given premultiplied at alpha 230, come out as the
// premultiplied colours laid over the card: the lower half over the card's
// fill, the upper half over the lower.
TEST_F(WindowTest, AvatarIsDrawnInThePremultipliedColoursMeant) {
    app->session = Session{"id", "Spieler", "token"};
    NativeWindow::Pixels pixels;
    for (int i = 0; i < 3; ++i) pixels = frame();
    const Rgb lower = over({118, 132, 243}, 230, rgb_of(palette::card_fill));
    const Rgb upper = over({70, 189, 243}, 230, lower);
    // 44 × 22 points each, less the rounded corners.
    EXPECT_GT(pixels_near(pixels, lower, 2), 700);
    EXPECT_GT(pixels_near(pixels, upper, 2), 700);
}

// The busy band sweeps across the bar: somewhere on its way over the filled
// part it shows as accent at a quarter over selection_background.
TEST_F(WindowTest, BusyBandIsDrawnAtTheStrengthMeant) {
    app->session = Session{"id", "Spieler", "token"};
    app->busy = true;
    app->progress = 0.37f;
    const Rgb band = over({14, 56, 49}, 64, rgb_of(palette::selection_background));
    int band_pixels = 0;
    // ImGui's clock is GLFW's: stepped by hand through one sweep, so the band
    // takes the same places on any machine.
    for (int step = 1; step <= 28 && band_pixels < 100; ++step) {
        glfwSetTime(step * 0.05);
        band_pixels = pixels_near(frame(), band, 2);
    }
    EXPECT_GE(band_pixels, 100);
    app->busy = false;
}

}  // namespace
