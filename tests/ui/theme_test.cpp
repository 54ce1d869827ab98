#include <string>

#include <gtest/gtest.h>

#include "headless_ui.h"
#include "ui/fonts.h"
#include "ui/initials.h"
#include "ui/palette.h"

namespace {

TEST(Theme, ReplacesThePaletteAndSpacingOfTheDarkTheme) {
    HeadlessUi ui;
    const ImGuiStyle& style = ImGui::GetStyle();
    const auto colour = [&](ImGuiCol slot) { return ImGui::ColorConvertFloat4ToU32(style.Colors[slot]); };
    EXPECT_EQ(colour(ImGuiCol_WindowBg), palette::panel_background);
    EXPECT_EQ(colour(ImGuiCol_PopupBg), palette::window_background);
    EXPECT_EQ(colour(ImGuiCol_Text), palette::text_default);
    EXPECT_EQ(colour(ImGuiCol_TextSelectedBg), palette::selection_background);
    EXPECT_EQ(colour(ImGuiCol_Header), palette::selection_background);
    EXPECT_EQ(colour(ImGuiCol_PlotHistogram), palette::selection_background);
    EXPECT_EQ(colour(ImGuiCol_FrameBgHovered), palette::hover_background);
    EXPECT_EQ(colour(ImGuiCol_FrameBgActive), palette::pressed_background);
    EXPECT_EQ(style.ItemSpacing.x, 10.0f);
    EXPECT_EQ(style.ItemSpacing.y, 10.0f);

    // Entries we do not replace stay as the dark theme has them.
    ImGuiStyle dark;
    ImGui::StyleColorsDark(&dark);
    EXPECT_EQ(colour(ImGuiCol_Button), ImGui::ColorConvertFloat4ToU32(dark.Colors[ImGuiCol_Button]));
    EXPECT_EQ(colour(ImGuiCol_ButtonHovered), ImGui::ColorConvertFloat4ToU32(dark.Colors[ImGuiCol_ButtonHovered]));
    EXPECT_EQ(style.FramePadding.x, dark.FramePadding.x);
}

TEST(Fonts, EverySizeHasTheSymbolsAndTheLettersOfPathsAndTheEmojiSizesTheEmoji) {
    HeadlessUi ui;
    // With letters of Latin Extended-A and B, Greek and Cyrillic, which user
    // names put into paths.
    const std::u32string everywhere = U"▶⚙⬆●—…·✅äöüÄÖÜßşłǅΩλДЖяё";
    const std::u32string emoji = U"🌐📋👉🏠🎮💾";
    struct Size {
        float size;
        bool monospace;
        bool emoji;
    };
    const Size sizes[] = {{14, false, true}, {30, false, false}, {24, false, true},  {20, false, false},
                          {18, false, false}, {17, false, false}, {16, false, true},  {15, false, false},
                          {13, false, false}, {12, false, false}, {12, true, false},  {30, true, false}};
    for (const auto& [size, monospace, with_emoji] : sizes) {
        const ImFont* font = font_of(Points(size), monospace);
        ASSERT_EQ(font->FontSize, size);
        for (char32_t symbol : everywhere + (with_emoji ? emoji : U"")) {
            const ImFontGlyph* glyph = font->FindGlyphNoFallback(static_cast<ImWchar>(symbol));
            ASSERT_NE(glyph, nullptr) << "U+" << std::hex << static_cast<unsigned>(symbol) << " at " << size;
            EXPECT_TRUE(glyph->Visible);
        }
        // Without emoji, the font's glyph index ends below them.
        if (!with_emoji) EXPECT_LT(font->IndexLookup.Size, 0x10000) << size;
    }
    EXPECT_NE(font_of(12_pt, true), font_of(12_pt, false));
}

TEST(Initials, FirstTwoCharactersInFullUpperCase) {
    const std::pair<const char*, const char*> cases[] = {
        {"ßx", "SSX"}, {"é", "É"}, {"Spieler", "SP"}, {"", ""}, {"a", "A"}, {"🎮ab", "🎮A"}, {"\xff" "b", "\xef\xbf\xbd" "B"},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(initials(name), expected) << name;
}

}  // namespace
