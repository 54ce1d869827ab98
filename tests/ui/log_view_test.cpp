/*
 * Checks the error line and the log box: when the box opens, its font and wrapping, how it follows
 * new lines, the glyphs of non-Latin letters, and the copy and folder buttons. Tests queue events
 * or set the app's fields, draw, and then read the decoded text or ImGui's own window state.
 * Several frames are drawn where the result depends on content sizes, as ImGui works out a
 * window's scroll range from what the frame before contained.
 */
#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>

#include "eventually.h"
#include "shell_script.h"
#include "ui/fonts.h"
#include "ui/log_view.h"
#include "ui/palette.h"
#include "ui_fixture.h"

namespace {

TEST_F(UiTest, ErrorEventOpensTheLogViewWithItsPlaceholder) {
    ui.frame(*app);
    EXPECT_FALSE(ui.text("— noch keine Ausgaben —"));
    app->event_sender.send(event::Error{"Java 25 fehlt"});
    ui.frame(*app);
    EXPECT_TRUE(ui.text("Fehler: Java 25 fehlt"));
    const auto placeholder = ui.text("— noch keine Ausgaben —");
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(placeholder->colour, palette::text_muted);
    // The error has already ticked the box, so this click takes the tick off and hides the log
    // again.
    ASSERT_TRUE(ui.click(*app, "Details anzeigen"));
    EXPECT_FALSE(app->show_details);
    EXPECT_FALSE(ui.text("— noch keine Ausgaben —"));
}

// The log's scroll area: a child of the central panel, named after both.
ImGuiWindow* log_window() {
    // ImGui builds a child window's name from its parent's name, the child's own and a generated
    // id, so the parts are searched for instead of the whole. The window appears in the list once
    // it has been drawn; before that the result is null.
    for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
        const std::string name = window->Name;
        if (name.find("/central") != std::string::npos && name.find("/log") != std::string::npos) return window;
    }
    return nullptr;
}

TEST_F(UiTest, LogLinesAreMonospaceAndLongOnesWrapInsideTheColumn) {
    app->show_details = true;
    app->log_lines = {"[main/INFO]: Loading Minecraft", std::string(400, 'x')};
    ui.frame(*app);
    ui.frame(*app);
    const auto first = ui.text("[main/INFO]: Loading Minecraft");
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->monospace);
    EXPECT_EQ(first->size, 12);
    EXPECT_EQ(first->colour, palette::text_default);
    const ImGuiWindow* log = log_window();
    ASSERT_NE(log, nullptr);
    // Card column 560, box margin 10 on each side.
    EXPECT_LE(log->Size.x, 540.0f);
    EXPECT_LE(log->Size.y, 140.0f);
    int wrapped_rows = 0;
    // Counts the rows made of nothing but x. At 540 pixels, 400 letters on one row would have to
    // be under 1.4 pixels wide each, so the long line has to show up as several rows.
    for (const auto& drawn : ui.texts()) wrapped_rows += drawn.text.find_first_not_of('x') == std::string::npos;
    EXPECT_GT(wrapped_rows, 1);
}

TEST_F(UiTest, LogViewFollowsNewLinesUnlessScrolledUp) {
    app->show_details = true;
    for (int i = 0; i < 200; ++i) app->event_sender.send(event::Log{"Zeile " + std::to_string(i)});
    // The first frame takes in the lines; the others let the content height be measured and the
    // scroll position catch up with it.
    for (int i = 0; i < 3; ++i) ui.frame(*app);
    ImGuiWindow* log = log_window();
    ASSERT_NE(log, nullptr);
    // Without this the next check could pass with nothing to scroll, as both values would be 0.
    EXPECT_GT(log->ScrollMax.y, 0.0f);
    EXPECT_EQ(log->Scroll.y, log->ScrollMax.y);

    app->event_sender.send(event::Log{"neue Zeile"});
    for (int i = 0; i < 2; ++i) ui.frame(*app);
    // 201 lines have been sent and \"Zeile 0\" is gone, so the list keeps the newest 200.
    EXPECT_EQ(app->log_lines.front(), "Zeile 1");
    EXPECT_EQ(log->Scroll.y, log->ScrollMax.y);
    EXPECT_TRUE(ui.text("neue Zeile"));

    // Scrolled up by the wheel: new lines leave the view where it is.
    ImGui::GetIO().MousePos = ImVec2(log->Pos.x + 20, log->Pos.y + 20);
    // A positive wheel value scrolls up. ImGui gives it to the window under the pointer, which is
    // why the pointer is put inside the log first, and drops it at the end of the frame.
    ImGui::GetIO().MouseWheel = 5.0f;
    ui.frame(*app);
    const float scrolled_to = log->Scroll.y;
    // Proves that the view has left the bottom; otherwise the last check would say nothing about a
    // scrolled-up log.
    ASSERT_LT(scrolled_to, log->ScrollMax.y);
    app->event_sender.send(event::Log{"noch eine"});
    for (int i = 0; i < 2; ++i) ui.frame(*app);
    EXPECT_EQ(log->Scroll.y, scrolled_to);
}

// The glyph's pixels in the font atlas, which its quad draws.
std::vector<unsigned char> atlas_pixels(const ImFontGlyph& glyph) {
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    ImGui::GetIO().Fonts->GetTexDataAsAlpha8(&pixels, &width, &height);
    // Texture coordinates are fractions of the atlas: 0.25 in an atlas 1024 wide is column 256.
    // Rounding is needed because the float product can land just below the whole number, and
    // cutting it off would start one pixel early.
    const int x0 = static_cast<int>(std::lround(glyph.U0 * width));
    const int x1 = static_cast<int>(std::lround(glyph.U1 * width));
    const int y0 = static_cast<int>(std::lround(glyph.V0 * height));
    const int y1 = static_cast<int>(std::lround(glyph.V1 * height));
    std::vector<unsigned char> found;
    // One byte per pixel, stored row by row, so row y starts at y * width. The end column and row
    // are not part of the glyph.
    for (int y = y0; y < y1; ++y) found.insert(found.end(), pixels + y * width + x0, pixels + y * width + x1);
    return found;
}

// Letters beyond Latin-1 and Latin Extended-A (Cyrillic, Greek, Latin
// Extended-B), as a user name puts them into a path, in the error line and a
// log line: each is drawn with ink of its own, not with the replacement glyph
// that stands for a letter the fonts were not given.
TEST_F(UiTest, CyrillicGreekAndLatinExtendedLettersDrawTheirOwnGlyphs) {
    const std::string error = "Fehler: C:\\Users\\Дмитрий Ayşe Michał";
    const std::string log_line = "C:\\Users\\Дмитрий\\Ελληνικά ǅ ǆ";
    app->show_details = true;
    // The prefix is cut off because the app puts \"Fehler: \" in front of the message itself.
    app->event_sender.send(event::Error{error.substr(std::string("Fehler: ").size())});
    app->event_sender.send(event::Log{log_line});
    ui.frame(*app);
    ui.frame(*app);
    const auto error_text = ui.text("Дмитрий Ayşe");
    const auto log_text = ui.text("Ελληνικά");
    // Text is read back from the glyphs drawn, so a letter shown as the replacement comes back as
    // U+FFFD and the search finds nothing.
    ASSERT_TRUE(error_text && log_text) << "a letter was drawn as the replacement glyph";
    EXPECT_EQ(error_text->text, error);
    EXPECT_FALSE(error_text->monospace);
    EXPECT_EQ(log_text->text, log_line);
    EXPECT_TRUE(log_text->monospace);
    for (const DrawnText* drawn : {&*error_text, &*log_text}) {
        // At scale 1 a size in pixels equals its size in points, so the drawn size leads back to
        // the font.
        const ImFont* font = font_of(Points(drawn->size), drawn->monospace);
        const std::vector<unsigned char> replacement = atlas_pixels(*font->FallbackGlyph);
        ASSERT_EQ(font->FallbackGlyph->Codepoint, 0xFFFDu);
        for (const ImFontGlyph* glyph : drawn->glyphs) {
            if (glyph->Codepoint < 0x80) continue;
            SCOPED_TRACE(glyph->Codepoint);
            const std::vector<unsigned char> pixels = atlas_pixels(*glyph);
            // The right codepoint does not prove the right picture, so the pixels are compared as
            // well; the check after it rules out a glyph that is blank or barely visible.
            EXPECT_NE(pixels, replacement);
            EXPECT_TRUE(std::any_of(pixels.begin(), pixels.end(), [](unsigned char alpha) { return alpha > 128; }));
        }
    }
}

// Both buttons sit in the check box's row and work while a run is busy.
TEST_F(UiTest, LogCanBeCopiedAndTheGameFolderOpenedWhileARunIsBusy) {
    const auto bin = home.path() / "bin";
    const auto opened = home.path() / "opened.txt";
    std::filesystem::create_directories(bin);
    // Stands in for the desktop's opener and writes each argument on a line of its own. Its folder
    // goes to the front of PATH below, so it is found before an installed one.
    write_shell_script(bin, "xdg-open", "printf '%s\\n' \"$@\" > '" + opened.string() + "'");
    EnvOverride path{"PATH", (bin.string() + ":" + std::getenv("PATH")).c_str()};

    app->session = Session{"uuid-1", "Steve", "mc-token"};
    start_launch(*app);
    app->event_sender.send(event::Log{"Java erkannt: Version 25"});
    app->event_sender.send(event::Log{"[main/INFO]: Loading Minecraft 26.1 — mit Fabric"});
    ui.frame(*app);
    ASSERT_TRUE(app->busy);
    const SeenItem* details = ui.item("Details anzeigen");
    const SeenItem* copy = ui.item("Log kopieren");
    const SeenItem* folder = ui.item("Ordner öffnen");
    ASSERT_TRUE(details && copy && folder);
    EXPECT_FALSE(copy->disabled);
    EXPECT_FALSE(folder->disabled);
    EXPECT_LT(details->rect.Max.x, copy->rect.Min.x);
    EXPECT_LT(copy->rect.Max.x, folder->rect.Min.x);
    EXPECT_NEAR(details->rect.GetCenter().y, copy->rect.GetCenter().y, 1.0f);

    ASSERT_TRUE(ui.click(*app, "Log kopieren"));
    // Every line ends in a newline, the last one too.
    EXPECT_STREQ(ImGui::GetClipboardText(), "Java erkannt: Version 25\n[main/INFO]: Loading Minecraft 26.1 — mit Fabric\n");

    const auto game_dir = home.path() / ".minecraft";
    // The folder must be absent here, or the check after the click would not show that the button
    // creates it.
    ASSERT_FALSE(std::filesystem::exists(game_dir));
    ASSERT_TRUE(ui.click(*app, "Ordner öffnen"));
    EXPECT_TRUE(std::filesystem::is_directory(game_dir));
    // The opener is a separate process, and the shell creates the output file before printf fills
    // it, so existence alone is not enough to read it.
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(opened) && std::filesystem::file_size(opened) > 0; }));
    std::ifstream in(opened);
    std::string argument;
    std::getline(in, argument);
    EXPECT_EQ(argument, game_dir.string());
    EXPECT_TRUE(app->busy);
}

}  // namespace
