#include <algorithm>
#include <array>
#include <cmath>

#include "ui/fonts.h"
#include "ui/palette.h"
#include "ui/scale.h"
#include "ui_fixture.h"

namespace {

// Every size in points comes out multiplied by the scale: the style, the
// fonts, the card column, the primary button, and the gaps between them; and
// a click on a widget's drawn rectangle reaches it.
TEST_F(UiTest, EverySizeFollowsTheDisplayScale) {
    app->has_stored_token = true;
    for (float scale : {1.0f, 1.25f, 1.5f, 2.0f}) {
        SCOPED_TRACE(scale);
        HeadlessUi scaled_ui(WINDOW_SIZE, scale);
        scaled_ui.frame(*app);

        const ImGuiStyle& style = ImGui::GetStyle();
        EXPECT_EQ(style.ItemSpacing.y, std::floor(10 * scale));
        EXPECT_EQ(style.ScrollbarSize, std::floor(14 * scale));
        EXPECT_EQ(style.FrameBorderSize, 0.0f);
        EXPECT_EQ(style.WindowBorderSize, scale);
        EXPECT_EQ(font_of(14_pt)->FontSize, 14 * scale);
        EXPECT_EQ(font_of(30_pt, true)->FontSize, 30 * scale);

        const SeenItem* button = scaled_ui.item("Mit Microsoft anmelden");
        ASSERT_NE(button, nullptr);
        EXPECT_NEAR(button->rect.GetWidth(), (560 - 44) * scale, 1.0f);
        EXPECT_NEAR(button->rect.GetHeight(), 46 * scale, 0.5f);
        EXPECT_NEAR(button->rect.GetCenter().x, WINDOW_SIZE.x * scale / 2, 1.0f);
        const auto headline = scaled_ui.text("Mehr FPS, weniger Aufwand.");
        ASSERT_TRUE(headline);
        EXPECT_EQ(headline->size, 30 * scale);
        const auto label = scaled_ui.text("Mit Microsoft anmelden");
        ASSERT_TRUE(label);
        EXPECT_EQ(label->size, 17 * scale);
        EXPECT_EQ(label->colour, palette::text_on_accent);

        // The header is 58 points high: the card's hero starts below it.
        EXPECT_GT(headline->position.y, 58 * scale + 18 * scale);

        ASSERT_TRUE(scaled_ui.click(*app, "Automatisch anmelden"));
        ASSERT_TRUE(calls->wait_for(1));
        EXPECT_EQ(calls->sign_ins.back(), SignInMode::Refresh);
        std::lock_guard lock(calls->mutex);
        calls->sign_ins.clear();
        app->event_sender.send(event::Finished{});
    }
}

// Colours designed premultiplied are kept so that the straight-alpha blend of
// the backend gives the premultiplied result: over every background for the
// busy band, and as the opaque result on the card for the avatar's halves.
TEST(Palette, ColoursBlendToThePremultipliedResult) {
    const auto channel = [](ImU32 colour, int shift) { return static_cast<double>((colour >> shift) & 0xFF); };
    const int shifts[] = {IM_COL32_R_SHIFT, IM_COL32_G_SHIFT, IM_COL32_B_SHIFT};
    const auto expect_blend = [&](ImU32 stored, std::array<double, 3> meant, double alpha, ImU32 background) {
        const double stored_alpha = channel(stored, IM_COL32_A_SHIFT) / 255;
        for (int i = 0; i < 3; ++i) {
            const double below = channel(background, shifts[i]);
            const double drawn = channel(stored, shifts[i]) * stored_alpha + below * (1 - stored_alpha);
            EXPECT_NEAR(drawn, std::min(255.0, meant[i] + below * (1 - alpha / 255)), 1.0)
                << std::hex << stored << " over " << background << " channel " << i;
        }
    };
    for (ImU32 background : {palette::card_fill, palette::selection_background, palette::panel_background,
                             palette::text_strong, palette::rgba(0, 0, 0)})
        expect_blend(palette::busy_band, {14, 56, 49}, 64, background);
    expect_blend(palette::avatar_base, {118, 132, 243}, 230, palette::card_fill);
    expect_blend(palette::avatar_top, {70, 189, 243}, 230, palette::avatar_base);
}

}  // namespace
