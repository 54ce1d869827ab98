// The real window under Xvfb (at 96 dpi, scale 1): a scale change while it
// runs, and the colours as they reach the screen.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <optional>

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "app/launcher_app.h"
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
    EXPECT_EQ(font_of(BODY_SIZE)->FontSize, 2 * BODY_SIZE);
    EXPECT_EQ(after.width, 1960);
    EXPECT_EQ(after.height, 1360);
    // The primary button is drawn twice as wide and high.
    EXPECT_NEAR(pixels_near(after, fill, 1), 4.0 * button_before, 0.05 * 4 * button_before);

    window->raise_scale_change(1.0f);
    for (int i = 0; i < 4; ++i) after = frame();
    EXPECT_EQ(after.width, 980);
    EXPECT_EQ(pixels_near(after, fill, 1), button_before);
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
