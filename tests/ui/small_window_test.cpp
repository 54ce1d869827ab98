// A window made small for a small screen: 1280 × 672 pixels at 150 % (a
// 1280 × 720 screen less a 48-pixel panel), 853 × 448 points, well below the
// 860 × 600 minimum the window has where there is room. The central area
// scrolls, so every control can still be reached, and nothing overlaps.
#include <string>

#include "ui/fonts.h"
#include "ui/metrics.h"
#include "ui_fixture.h"

namespace {

constexpr float SCALE = 1.5f;
const ImVec2 SMALL(1280 / SCALE, 672 / SCALE);

class SmallWindowTest : public UiTest {
protected:
    // Drawn whole in the central area, below the header.
    bool shown_whole(const ImRect& rect) const {
        return rect.Min.y >= HEADER_PANEL_HEIGHT.value * SCALE && rect.Max.y <= ImGui::GetIO().DisplaySize.y &&
               rect.Min.x >= 0 && rect.Max.x <= ImGui::GetIO().DisplaySize.x;
    }
    bool shown_whole(const std::string& label) const {
        const SeenItem* seen = small.item(label);
        return seen && shown_whole(seen->rect);
    }

    // Turns the mouse wheel down at the left edge of the central area (beside
    // the card column: over the log view the wheel scrolls the log), a notch
    // a frame, until `shown` holds; false when the page ends first.
    template <class Shown>
    bool scroll_until(Shown shown) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = ImVec2(50, io.DisplaySize.y / 2);
        small.frame(*app);
        for (int notches = 0; notches < 40 && !shown(); ++notches) {
            io.MouseWheel = -1.0f;
            small.frame(*app);
        }
        return shown();
    }
    bool scroll_to(const std::string& label) {
        return scroll_until([&] { return shown_whole(label); });
    }
    // The text is drawn whole above the window's lower edge.
    bool text_shown(const std::string& text, float size) const {
        const auto drawn = small.text(text);
        return drawn && drawn->position.y + size * SCALE <= ImGui::GetIO().DisplaySize.y;
    }

    void expect_nothing_overlaps() const {
        const auto& items = small.items();
        for (std::size_t i = 0; i < items.size(); ++i)
            for (std::size_t j = i + 1; j < items.size(); ++j)
                EXPECT_FALSE(items[i].rect.Overlaps(items[j].rect)) << items[i].label << " / " << items[j].label;
    }

    HeadlessUi small{SMALL, SCALE};
};

TEST_F(SmallWindowTest, SettingsPageScrollsToItsLowerButtons) {
    app->show_settings = true;
    small.frame(*app);
    small.frame(*app);
    expect_nothing_overlaps();
    ASSERT_FALSE(shown_whole("Installation prüfen")) << "the page fits: the window is not small enough";

    ASSERT_TRUE(scroll_to("💾  Speichern"));
    expect_nothing_overlaps();
    ASSERT_TRUE(scroll_to("Installation prüfen"));
    expect_nothing_overlaps();
    // The header stays where it was.
    ASSERT_TRUE(small.item(START_TAB));
    EXPECT_LT(small.item(START_TAB)->rect.Max.y, HEADER_PANEL_HEIGHT.value * SCALE);

    ASSERT_TRUE(small.click(*app, "Installation prüfen"));
    EXPECT_TRUE(calls->wait_until([&] { return calls->installation_checks == 1; }));
    // The run's status line below the button is scrolled to as well.
    EXPECT_TRUE(scroll_until([&] { return text_shown("Installation wird geprüft …", 14); }));
    app->event_sender.send(event::Finished{});
}

// With the log view open the start page is taller than the window: the log
// view and the tagline below it are scrolled to, not cut off.
TEST_F(SmallWindowTest, StartPageScrollsToTheLogViewAndTagline) {
    app->show_details = true;
    for (int i = 0; i < 40; ++i) app->log_lines.push_back("[main/INFO]: Zeile " + std::to_string(i));
    small.frame(*app);
    small.frame(*app);
    const std::string tagline = "Fabric + Mods automatisch";
    ASSERT_FALSE(text_shown(tagline, 12)) << "the page fits: the window is not small enough";
    ASSERT_TRUE(scroll_until([&] { return text_shown(tagline, 12); }));
    // The log view's last line is drawn above the tagline.
    const auto last_line = small.text("Zeile 39");
    ASSERT_TRUE(last_line);
    EXPECT_LT(last_line->position.y, small.text(tagline)->position.y);
    expect_nothing_overlaps();
}

// Tab to a control below the fold scrolls it into view.
TEST_F(SmallWindowTest, KeyboardFocusScrollsTheControlIntoView) {
    app->show_settings = true;
    small.frame(*app);
    small.frame(*app);
    ASSERT_FALSE(shown_whole("Installation prüfen"));
    for (int presses = 0; presses < 40 && small.focused() != "Installation prüfen"; ++presses)
        small.press(*app, ImGuiKey_Tab);
    ASSERT_EQ(small.focused(), "Installation prüfen");
    small.frame(*app);
    EXPECT_TRUE(shown_whole("Installation prüfen"));
}

}  // namespace
