#include <thread>

#include <gtest/gtest.h>

#include "headless_ui.h"
#include "ui/fonts.h"
#include "ui/keyboard_navigation.h"
#include "ui/scale.h"

namespace {

// The rules of the screens end the process in a test build when broken,
// with the rule's text.

TEST(ScreenRules, FontOfASizeThatWasNeverLoadedBreaksTheRule) {
    HeadlessUi ui;
    EXPECT_NE(font_of(text_size::SMALL, true), nullptr);
    EXPECT_DEATH(font_of(11_pt), "font_of is asked only for a text size that load_fonts loaded");
    EXPECT_DEATH(font_of(text_size::BODY, true), "font_of is asked only for a text size that load_fonts loaded");
}

// ImGui's own checks run in test builds, although every build has NDEBUG.
TEST(ScreenRules, ImGuisOwnChecksBreakTheRule) {
    HeadlessUi ui;
    EXPECT_DEATH(ui.frame([] { ImGui::PopStyleColor(); }), "Rule broken: ImGui: ");
}

TEST(ScreenRules, TheGuiThreadsStateUsedFromAnotherThreadBreaksTheRule) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    HeadlessUi ui;
    EXPECT_DEATH(std::thread([] { scaled(6_pt); }).join(), "the display scale is used on the GUI thread only");
    EXPECT_DEATH(std::thread([] { set_display_scale(2.0f); }).join(),
                 "the display scale is used on the GUI thread only");
    EXPECT_DEATH(std::thread([] { before_new_frame(); }).join(), "keyboard navigation runs on the GUI thread only");
    EXPECT_DEATH(std::thread([] { after_new_frame({}); }).join(), "keyboard navigation runs on the GUI thread only");
}

}  // namespace
