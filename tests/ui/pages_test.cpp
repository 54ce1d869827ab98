/*
 * Tests the header, the start page and the settings page through simulated clicks, together with
 * what they leave on disk and in the app's state. Settings are checked two ways: by parsing the
 * file after a frame, and by counting its replacements with inotify, which reveals a surplus write
 * that the content alone would not. Runs are started with recording workers and ended by sending a
 * Finished event, which the next frame takes in.
 */
#include <sys/inotify.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

#include "app/settings_store.h"
#include "ui/palette.h"
#include "ui_fixture.h"

namespace {

TEST_F(UiTest, FrameAsksForTheBusyRedrawOnlyWhileBusy) {
    EXPECT_EQ(ui.frame(*app), std::nullopt);
    app->busy = true;
    EXPECT_EQ(ui.frame(*app), std::chrono::milliseconds(120));
    app->event_sender.send(event::Finished{});
    // The event is handled before the frame works out its answer, so the frame that ends the run
    // already asks for no further redraw.
    EXPECT_EQ(ui.frame(*app), std::nullopt);
}

TEST_F(UiTest, HeaderTabsSwitchPagesAlsoWhileBusy) {
    app->busy = true;
    ui.frame(*app);
    EXPECT_TRUE(ui.text("Mehr FPS, weniger Aufwand."));
    ASSERT_TRUE(ui.click(*app, SETTINGS_TAB));
    EXPECT_TRUE(app->show_settings);
    EXPECT_TRUE(ui.text("Arbeitsspeicher"));
    EXPECT_FALSE(ui.text("Mehr FPS, weniger Aufwand."));
    // A second click on the open page's tab must leave it open: the tab selects a page and does
    // not toggle it.
    ASSERT_TRUE(ui.click(*app, SETTINGS_TAB));
    EXPECT_TRUE(app->show_settings);
    ASSERT_TRUE(ui.click(*app, START_TAB));
    EXPECT_FALSE(app->show_settings);
    EXPECT_TRUE(ui.text("Mehr FPS, weniger Aufwand."));
}

TEST_F(UiTest, HeaderShowsTheUpdateIndicatorOnceTheSlotHoldsAVersion) {
    ui.frame(*app);
    EXPECT_FALSE(ui.text("Update"));
    const auto name = ui.text("KorvaneClient");
    ASSERT_TRUE(name);
    EXPECT_EQ(name->colour, palette::accent);
    EXPECT_TRUE(ui.text("Minecraft 26.1"));

    // The slot is looked at in each frame, so storing a version is enough and no event has to be
    // sent.
    app->available_update->store("0.2.6");
    ui.frame(*app);
    const auto indicator = ui.text("⬆ Update 0.2.6");
    ASSERT_TRUE(indicator);
    EXPECT_EQ(indicator->colour, palette::accent_light);
    EXPECT_EQ(indicator->size, 12);
}

std::string settings_file(const TempDir& home) {
    std::ifstream file(home.path() / "config" / "KorvaneClient" / "settings.json");
    // A file that does not exist reads as an empty string, which the tests use to show that
    // nothing has been saved yet.
    return {std::istreambuf_iterator<char>(file), {}};
}

// Counts the writes of settings.json: each one ends in a rename onto it. The
// kernel queues the event during the rename, so the count is complete as soon
// as the frame that wrote has returned.
class SettingsWrites {
public:
    // Non-blocking, so that read() fails once the queue is empty and take() ends instead of
    // waiting for another write.
    explicit SettingsWrites(const std::filesystem::path& folder) : fd_(inotify_init1(IN_NONBLOCK)) {
        std::filesystem::create_directories(folder);
        // The folder is watched and not the file: a rename puts a new file under the name, while a
        // watch on the old file would stay with the old one. It also works before the first save.
        EXPECT_GE(inotify_add_watch(fd_, folder.c_str(), IN_MOVED_TO), 0);
    }
    ~SettingsWrites() { close(fd_); }
    // A copy would close the same descriptor a second time.
    SettingsWrites(const SettingsWrites&) = delete;
    SettingsWrites& operator=(const SettingsWrites&) = delete;

    // The writes since the last call.
    int take() {
        int writes = 0;
        // The bytes are read as inotify_event structures, so the buffer needs their alignment.
        alignas(inotify_event) char buffer[4096];
        for (ssize_t length; (length = read(fd_, buffer, sizeof buffer)) > 0;) {
            for (char* at = buffer; at < buffer + length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                // The name is padded with zero bytes that len includes; building a string from it
                // stops at the first zero. An event without a name has a len of 0.
                if (event->len > 0 && std::string(event->name) == "settings.json") ++writes;
                // Events vary in length. With a 16-byte header and \"settings.json\" padded to 16
                // bytes, the next one starts 32 bytes further on.
                at += sizeof(inotify_event) + event->len;
            }
        }
        return writes;
    }

private:
    int fd_;
};

TEST_F(UiTest, SettingsChangesAreSavedInTheFrameTheyAreMade) {
    SettingsWrites writes(home.path() / "config" / "KorvaneClient");
    app->show_settings = true;
    ui.frame(*app);
    EXPECT_TRUE(ui.text("Spielordner: " + (home.path() / ".minecraft").string()));
    EXPECT_TRUE(ui.text("z. B. C:\\Program Files\\Java\\jdk-25\\bin\\java.exe"));
    // Drawing the page must not write anything; the file first appears with the first change.
    EXPECT_EQ(settings_file(home), "");

    ASSERT_TRUE(ui.click(*app, "Spiel im Vollbild starten"));
    EXPECT_TRUE(app->settings.fullscreen);
    EXPECT_EQ(parse_settings(settings_file(home)), app->settings);
    // A click takes three frames, yet just the one in which the value changes may write.
    EXPECT_EQ(writes.take(), 1);

    ASSERT_TRUE(ui.click(*app, "Beim Start auf Updates prüfen"));
    EXPECT_FALSE(parse_settings(settings_file(home))->auto_update);

    // Pressing at the slider's left end gives 2; dragging far right gives 16,
    // each written in the frame it happens.
    const SeenItem* slider = ui.item("RAM");
    ASSERT_NE(slider, nullptr);
    ImGuiIO& io = ImGui::GetIO();
    // The position is worked out before the next frame, after which slider no longer points to a
    // live item. The frame in between lets ImGui register the hover before the button goes down.
    io.MousePos = ImVec2(slider->rect.Min.x + 1, slider->rect.GetCenter().y);
    ui.frame(*app);
    io.MouseDown[0] = true;
    ui.frame(*app);
    EXPECT_EQ(parse_settings(settings_file(home))->ram_gb, 2u);
    // Far beyond the slider's right end: the held button keeps the drag going, and the value stops
    // at the top of its range, 16.
    io.MousePos.x += 2000;
    ui.frame(*app);
    EXPECT_EQ(app->settings.ram_gb, 16u);
    EXPECT_EQ(parse_settings(settings_file(home))->ram_gb, 16u);
    // Released before the next click, which would otherwise begin with the button already down.
    io.MouseDown[0] = false;
    ui.frame(*app);

    // Every keystroke in the Java field is on disk at once.
    ASSERT_TRUE(ui.click(*app, "##java_path"));
    ui.type(*app, "/j");
    EXPECT_EQ(parse_settings(settings_file(home))->java_path, "/j");
    // The example path is a hint shown while the field is empty, so it goes with the first letter.
    EXPECT_FALSE(ui.text("z. B."));
}

TEST_F(UiTest, SaveButtonWritesTheFileOnceAndConfirmsOnTheStartPage) {
    SettingsWrites writes(home.path() / "config" / "KorvaneClient");
    app->show_settings = true;
    ui.frame(*app);
    ASSERT_TRUE(ui.click(*app, "💾  Speichern"));
    // Nothing has been changed, so the button writes the defaults; saving does not depend on a
    // pending change.
    EXPECT_EQ(parse_settings(settings_file(home)), Settings{});
    EXPECT_EQ(writes.take(), 1);
    EXPECT_EQ(app->status, StatusLine{"Einstellungen gespeichert."});
    ASSERT_TRUE(ui.click(*app, START_TAB));
    EXPECT_TRUE(ui.text("Einstellungen gespeichert."));
}

// A run's status line stays the run's: the button is off while it is busy,
// and the controls still save each change.
TEST_F(UiTest, SaveButtonIsDisabledWhileARunIsBusy) {
    SettingsWrites writes(home.path() / "config" / "KorvaneClient");
    app->show_settings = true;
    ui.frame(*app);
    ASSERT_TRUE(ui.click(*app, "Installation prüfen"));
    ASSERT_TRUE(app->busy);
    ui.frame(*app);
    EXPECT_TRUE(ui.item("💾  Speichern")->disabled);
    // click() succeeds because the button is drawn, even though disabled. That it did nothing
    // shows in the write count and the unchanged status.
    ASSERT_TRUE(ui.click(*app, "💾  Speichern"));
    EXPECT_EQ(writes.take(), 0);
    EXPECT_EQ(app->status, StatusLine{"Installation wird geprüft …"});

    ASSERT_TRUE(ui.click(*app, "Spiel im Vollbild starten"));
    // The count above emptied the queue, so this is the check box's write alone.
    EXPECT_EQ(writes.take(), 1);
    EXPECT_EQ(app->status, StatusLine{"Installation wird geprüft …"});

    app->event_sender.send(event::Finished{});
    ui.frame(*app);
    EXPECT_FALSE(ui.item("💾  Speichern")->disabled);
}

TEST_F(UiTest, CardColumnIs560WideAndCentred) {
    for (float display_width : {WINDOW_SIZE.x, 1400.0f}) {
        SCOPED_TRACE(display_width);
        HeadlessUi wide(ImVec2(display_width, WINDOW_SIZE.y));
        wide.frame(*app);
        const SeenItem* button = wide.item("Mit Microsoft anmelden");
        ASSERT_NE(button, nullptr);
        // The button fills the card's content, 22 in from each card edge.
        EXPECT_EQ(button->rect.GetWidth(), 560.0f - 44.0f);
        // The column keeps its width and moves with the window: at 1400 wide, the centre is
        // expected near 700.
        EXPECT_NEAR(button->rect.GetCenter().x, display_width / 2, 1.0f);
    }
}

TEST_F(UiTest, DetailsCheckBoxInsertsTheLogViewAboveTheTagline) {
    ui.frame(*app);
    // text() returns a copy, so this position can still be compared after the click has redrawn
    // the page.
    const auto tagline = ui.text("Nativ gebaut in C++ · Original-Dateien von Mojang · Fabric + Mods automatisch");
    ASSERT_TRUE(tagline);
    EXPECT_EQ(tagline->colour, palette::text_muted);

    ASSERT_TRUE(ui.click(*app, "Details anzeigen"));
    EXPECT_TRUE(app->show_details);
    const auto placeholder = ui.text("— noch keine Ausgaben —");
    // Searched for again, as the log box has moved the line down.
    const auto pushed = ui.text("Nativ gebaut in C++");
    ASSERT_TRUE(placeholder && pushed);
    EXPECT_GT(placeholder->position.y, ui.item("Details anzeigen")->rect.Max.y);
    EXPECT_GT(pushed->position.y, placeholder->position.y);
    EXPECT_GT(pushed->position.y, tagline->position.y);
}

// The endpoint mode is read once, when the window is made: a later change of
// the environment does not reach the sign-in buttons.
TEST_F(UiTest, StartPageKeepsTheEndpointModeReadAtCreation) {
    // Set after the fixture has made its app, so the mode already read must stay in force.
    EnvOverride aad("KORVANE_MS_MODE", "AAD");
    ui.frame(*app);
    EXPECT_EQ(ui.item("Anmeldung per Code"), nullptr) << "made in live mode";

    // Made while AAD is set. The variable is changed before the first frame, so a page that read
    // it while drawing would lose the button.
    app.emplace(create_launcher_app([] {}, recording_workers(calls), recording_token_store(calls)));
    EnvOverride live("KORVANE_MS_MODE", "live");
    ui.frame(*app);
    EXPECT_NE(ui.item("Anmeldung per Code"), nullptr) << "made in AAD mode";
}

TEST_F(UiTest, InstallationCheckRunsFromTheSettingsPageAndIsRefusedWhileBusy) {
    app->show_settings = true;
    ui.frame(*app);
    ASSERT_TRUE(ui.click(*app, "Installation prüfen"));
    // The check is recorded by a worker, so the test waits for the count instead of reading it
    // straight away.
    ASSERT_TRUE(calls->wait_until([&] { return calls->installation_checks == 1; }));
    EXPECT_TRUE(app->busy);
    EXPECT_EQ(app->status, StatusLine{"Installation wird geprüft …"});
    app->event_sender.send(event::Progress{0.42f});
    ui.frame(*app);
    // The run's progress bar and status line are on this page too.
    EXPECT_TRUE(ui.text("42%"));
    EXPECT_TRUE(ui.text("Installation wird geprüft …"));
    EXPECT_TRUE(ui.item("Installation prüfen")->disabled);

    // Neither a second check nor a game starts while it runs.
    start_installation_check(*app);
    // A launch needs a session; with one in place, the running check is what has to stop it. Both
    // starts are called directly, past the disabled button, so the functions themselves must
    // refuse.
    app->session = Session{"uuid-1", "Steve", "mc-token"};
    start_launch(*app);
    app->event_sender.send(event::Status{"Installation geprüft: alle 12 Dateien sind in Ordnung."});
    app->event_sender.send(event::Finished{});
    ui.frame(*app);
    EXPECT_FALSE(app->busy);
    EXPECT_TRUE(ui.text("Installation geprüft: alle 12 Dateien sind in Ordnung."));
    EXPECT_FALSE(ui.item("Installation prüfen")->disabled);
    // The workers write these records too, so they are read under the lock.
    std::lock_guard lock(calls->mutex);
    EXPECT_EQ(calls->installation_checks, 1);
    EXPECT_TRUE(calls->games.empty());
}

}  // namespace
