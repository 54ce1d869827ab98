/*
 * Works the launcher by keyboard alone: Tab order, Enter and Space, arrow keys, the settings
 * slider and the colour of the focus frame. The helpers press Tab through HeadlessUi and ask for
 * the focused label after each press, so a frame must have been drawn before the focus or the
 * widget list means anything. Their loops stop after 40 presses, which turns a focus that never
 * arrives into a failed expectation instead of an endless test.
 */
#include <set>
#include <string>
#include <vector>

#include "app/settings_store.h"
#include "ui/palette.h"
#include "ui_fixture.h"

namespace {

constexpr const char* SIGN_IN = "Mit Microsoft anmelden";

// The labels Tab visits from no focus until it comes back to the first.
std::vector<std::string> tab_round(HeadlessUi& ui, LauncherApp& app, bool backwards = false) {
    std::vector<std::string> visited;
    for (int presses = 0; presses < 40; ++presses) {
        ui.press(app, ImGuiKey_Tab, backwards);
        const std::string focused = ui.focused();
        // The round is closed when the first label comes up again, and that label is not added
        // twice. Another label that repeats is recorded again, so the caller can detect it by the
        // count.
        if (!visited.empty() && focused == visited.front()) break;
        visited.push_back(focused);
    }
    return visited;
}

// Gathers what Tab is expected to reach, without order: disabled widgets and those with an empty
// label are left out.
std::set<std::string> enabled_widgets(const HeadlessUi& ui) {
    std::set<std::string> labels;
    for (const auto& seen : ui.items())
        if (!seen.disabled && !seen.label.empty()) labels.insert(seen.label);
    return labels;
}

// Presses Tab until the widget has the focus; false when a whole round passes.
bool tab_to(HeadlessUi& ui, LauncherApp& app, const std::string& label) {
    // The focus is checked before each press, so a widget that already has it stays focused and no
    // key is sent.
    for (int presses = 0; presses < 40 && ui.focused() != label; ++presses) ui.press(app, ImGuiKey_Tab);
    return ui.focused() == label;
}

TEST_F(UiTest, TabVisitsEveryEnabledControlOnceInDrawingOrder) {
    const auto signed_in = [](LauncherApp& a) { a.session = Session{"id", "Spieler", "token"}; };
    const auto settings = [](LauncherApp& a) { a.show_settings = true; };
    const auto busy = [&](LauncherApp& a) {
        signed_in(a);
        a.busy = true;
    };
    const std::pair<const char*, std::function<void(LauncherApp&)>> pages[] = {
        {"signed out with a stored token", [](LauncherApp& a) { a.has_stored_token = true; }},
        {"signed in", signed_in},
        {"settings", settings},
        {"busy: the dimmed play button is left out", busy},
    };
    for (const auto& [name, prepare] : pages) {
        SCOPED_TRACE(name);
        // A new app and, below, a new HeadlessUi for each page keep state and focus from leaking
        // from one page into the next.
        app.emplace(create_launcher_app([] {}, recording_workers(calls), recording_token_store(calls)));
        prepare(*app);
        HeadlessUi keyboard;
        // ImGui gives the window the focus, then its first control.
        keyboard.frame(*app);
        keyboard.frame(*app);
        const std::set<std::string> expected = enabled_widgets(keyboard);
        const std::vector<std::string> forwards = tab_round(keyboard, *app);
        EXPECT_EQ(std::set<std::string>(forwards.begin(), forwards.end()), expected);
        // The set above hides repeats: a round of A, B, B equals the expected set of A and B, but
        // has three entries instead of two.
        EXPECT_EQ(forwards.size(), expected.size()) << "a control visited twice";
        std::vector<std::string> backwards = tab_round(keyboard, *app, true);
        ASSERT_FALSE(backwards.empty());
        // Shift+Tab walks the same round the other way.
        std::rotate(backwards.begin(), std::find(backwards.begin(), backwards.end(), forwards.back()), backwards.end());
        // The two rounds may start at different controls. With forwards A B C, a backwards round
        // of B A C is rotated to C B A, which read from its end is A B C again.
        EXPECT_EQ(std::vector<std::string>(backwards.rbegin(), backwards.rend()), forwards);
    }
    // The last page prepared was the busy one; walking the focus through it must not end the run.
    EXPECT_TRUE(app->busy);
}

TEST_F(UiTest, EnterAndSpacePressTheFocusedControl) {
    app->has_stored_token = true;
    ui.frame(*app);
    ASSERT_TRUE(tab_to(ui, *app, "Details anzeigen"));
    // Space ticks the box and Enter takes the tick off again, so both keys are shown to press the
    // same control.
    ui.press(*app, ImGuiKey_Space);
    EXPECT_TRUE(app->show_details);
    ui.press(*app, ImGuiKey_Enter);
    EXPECT_FALSE(app->show_details);

    ASSERT_TRUE(tab_to(ui, *app, SIGN_IN));
    ui.press(*app, ImGuiKey_Enter);
    ASSERT_TRUE(calls->wait_for(1));
    EXPECT_EQ(calls->sign_ins, std::vector{SignInMode::DeviceCode});

    // The pressed button is gone once signed in: Tab starts over at the first control.
    app->event_sender.send(event::SignedIn{Session{"id", "Spieler", "token"}});
    // Events are taken in by the next frame, so both are queued first and a single frame brings
    // the signed-in page.
    app->event_sender.send(event::Finished{});
    ui.frame(*app);
    ASSERT_EQ(ui.item(SIGN_IN), nullptr);
    ui.press(*app, ImGuiKey_Tab);
    EXPECT_EQ(ui.focused(), SETTINGS_TAB);
}

TEST_F(UiTest, ArrowKeysCrossFromTheCardToTheHeaderTabs) {
    ui.frame(*app);
    ASSERT_TRUE(tab_to(ui, *app, SIGN_IN));
    for (int presses = 0; presses < 4 && ui.focused() == SIGN_IN; ++presses) ui.press(*app, ImGuiKey_UpArrow);
    const std::string reached = ui.focused();
    // Which of the two tabs is nearer depends on the layout, so either one is accepted.
    EXPECT_TRUE(reached == START_TAB || reached == SETTINGS_TAB) << reached;
    ui.press(*app, ImGuiKey_Space);
    ui.press(*app, ImGuiKey_DownArrow);
    // Space may have changed the page, so no particular widget is expected, just that Down does
    // not lose the focus.
    EXPECT_NE(ui.focused(), "");
}

TEST_F(UiTest, KeyboardChangesAndSavesSettings) {
    app->show_settings = true;
    ui.frame(*app);
    ASSERT_TRUE(tab_to(ui, *app, "Spiel im Vollbild starten"));
    ui.press(*app, ImGuiKey_Space);
    EXPECT_TRUE(app->settings.fullscreen);
    ASSERT_TRUE(tab_to(ui, *app, "💾  Speichern"));
    ui.press(*app, ImGuiKey_Enter);
    EXPECT_EQ(app->status, StatusLine{"Einstellungen gespeichert."});

    // The slider: Space takes it, the arrow keys move it, Space lets go.
    ASSERT_TRUE(tab_to(ui, *app, "RAM"));
    ui.press(*app, ImGuiKey_Escape);
    // Read after Escape, so that a change made by that key cannot be mistaken for the arrow's
    // step.
    const unsigned before = app->settings.ram_gb;
    ui.press(*app, ImGuiKey_Space);
    ui.press(*app, ImGuiKey_RightArrow);
    ui.press(*app, ImGuiKey_Space);
    // One arrow press is one step of 1 GB. This needs a starting value below the slider's top of
    // 16, where a step would change nothing.
    EXPECT_EQ(app->settings.ram_gb, before + 1);
}

// The focus frame is drawn in the accent colour around the focused widget,
// at every scale.
TEST_F(UiTest, FocusFrameShowsInTheAccentColour) {
    for (float scale : {1.0f, 1.5f, 2.0f}) {
        SCOPED_TRACE(scale);
        HeadlessUi scaled_ui(WINDOW_SIZE, scale);
        scaled_ui.frame(*app);
        ASSERT_TRUE(tab_to(scaled_ui, *app, SIGN_IN));
        // Copied, as the list behind item() is replaced by each frame. The pointer is not null,
        // because focused() has just found this label in the same list.
        const ImRect button = scaled_ui.item(SIGN_IN)->rect;
        int frame_vertices = 0;
        const ImDrawData* data = ImGui::GetDrawData();
        for (int list = 0; list < data->CmdListsCount; ++list)
            for (const ImDrawVert& vertex : data->CmdLists[list]->VtxBuffer)
                if (vertex.col == palette::accent && vertex.pos.x < button.Min.x - 1 && vertex.pos.y < button.Max.y + 6 &&
                    vertex.pos.y > button.Min.y - 6)
                    ++frame_vertices;
        // The button ends at its own rectangle, so accent vertices more than a pixel to its left,
        // and within 6 pixels of its height, come from something drawn around it.
        EXPECT_GT(frame_vertices, 0);
    }
}

}  // namespace
