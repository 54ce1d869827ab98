#include "ui/settings_page.h"

#include <cstdint>
#include <string>

#include <imgui.h>
#include <imgui_stdlib.h>

#include "app/paths.h"
#include "app/settings_store.h"
#include "core/version.h"
#include "ui/card_styles.h"
#include "ui/layout.h"
#include "ui/palette.h"
#include "ui/progress_and_status.h"
#include "ui/scale.h"
#include "ui/widgets.h"

namespace {

constexpr std::uint32_t RAM_MIN_GB = 2;
constexpr std::uint32_t RAM_MAX_GB = 16;
constexpr Points HINT_SIZE = text_size::SMALL;

void group_title(const std::string& text) { styled_label(text, {.strong = true}); }
void hint(const char* text) { styled_label(text, {.size = HINT_SIZE, .colour = palette::text_muted}); }

// A horizontal line across the card's content. ImGui's own separator spans
// the whole window, beyond the card.
void group_break() {
    space(14_pt);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x;
    ImGui::GetWindowDrawList()->AddLine(at, ImVec2(at.x + width, at.y), ImGui::GetColorU32(ImGuiCol_Separator),
                                         scaled(LINE_WIDTH));
    ImGui::Dummy(ImVec2(width, scaled(LINE_WIDTH)));
    space(8_pt);
}

// Looked up on every frame the page is drawn, like every folder when it is
// used: the user's known folders may be moved while the program runs.
std::string folder_text() {
    const std::u8string path = game_dir().u8string();
    return "Spielordner: " + std::string(path.begin(), path.end());
}

// The card's controls; true when the player changed a value this frame.
bool draw_controls(Settings& settings) {
    bool changed = false;
    group_title("Arbeitsspeicher");
    hint("Dem Spiel zugewiesener Heap (-Xmx).");
    changed |= ImGui::SliderScalar("RAM", ImGuiDataType_U32, &settings.ram_gb, &RAM_MIN_GB, &RAM_MAX_GB, "%u GB",
                                   ImGuiSliderFlags_AlwaysClamp);
    group_break();
    group_title("Java (" + required_jdk() + ")");
    hint("Pfad zur java-Binärdatei. Leer = \"java\" aus dem PATH.");
    ImGui::SetNextItemWidth(-FLT_MIN);
    ImGui::PushStyleColor(ImGuiCol_FrameBg, palette::deep_background);
    const std::string java_example =
        "z. B. C:\\Program Files\\Java\\jdk-" + std::to_string(REQUIRED_JAVA_MAJOR) + "\\bin\\java.exe";
    changed |= ImGui::InputTextWithHint("##java_path", java_example.c_str(), &settings.java_path);
    ImGui::PopStyleColor();
    group_break();
    changed |= check_box("Beim Start auf Updates prüfen", settings.auto_update);
    changed |= check_box("Spiel im Vollbild starten", settings.fullscreen);
    return changed;
}

// The check's button with what it does, then the progress bar and status
// line of the run, so the check can be followed on this page.
void draw_installation_check(LauncherApp& app) {
    row(
        [&] {
            disabled_scope(app.busy, [&] {
                if (secondary_button("Installation prüfen")) start_installation_check(app);
            });
            hint("Prüft alle Spieldateien und lädt fehlende oder beschädigte neu. Deine eigenen Mods bleiben "
                 "unberührt.");
        },
        secondary_button_height());
    space(8_pt);
    draw_progress_and_status(app);
}

}  // namespace

void draw_settings_page(LauncherApp& app) {
    space(16_pt);
    styled_label("Einstellungen", {.size = text_size::TITLE, .strong = true});
    space(12_pt);

    bool changed = false;
    settings_card(ImGui::GetContentRegionAvail().x, [&] { changed = draw_controls(app.settings); });
    space(14_pt);
    bool save_pressed = false;
    row(
        [&] {
            // While a run is busy its status line is the run's: the button
            // would overwrite it, and the controls already saved every change.
            disabled_scope(app.busy, [&] { save_pressed = secondary_button("💾  Speichern"); });
            styled_label(folder_text(), {.size = HINT_SIZE, .colour = palette::text_muted});
        },
        secondary_button_height());
    // One write per frame, whether a control changed, the button was pressed, or both.
    if (changed || save_pressed) save_settings(app.settings);
    if (save_pressed) app.status = {"Einstellungen gespeichert."};
    space(14_pt);
    draw_installation_check(app);
}
