#include "ui/test_probe.h"

#include <chrono>
#include <cstdlib>
#include <fstream>

#include <imgui.h>
#include <imgui_internal.h>

#include "ui/item_hooks.h"
#include "ui/scale.h"

TestProbe::TestProbe() {
    const char* name = std::getenv("KORVANE_TEST_STATE_FILE");
    if (name != nullptr && *name != '\0') file_ = std::filesystem::path(name);
}

void TestProbe::write_frame(const LauncherApp& app) {
    const std::vector<SeenWidget> widgets = take_seen_widgets();
    if (!file_) return;
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    // ImGui starts a key's down time at 0 in the frame it goes down.
    for (const float down_for : g.IO.KeysDownDuration)
        if (down_for == 0.0f) key_frame_ = g.FrameCount;
    // A run sets `busy` in the frame that starts it and clears it when a later
    // frame applies its end, so each run shows busy in at least one frame.
    if (app.busy && !busy_) ++runs_started_;
    if (!app.busy && busy_) ++runs_finished_;
    busy_ = app.busy;

    state_ = {
        {"status", app.status.text},
        {"busy", app.busy},
        {"progress", app.progress},
        {"signed_in", app.session ? app.session->name : ""},
        {"has_stored_token", app.has_stored_token},
        {"show_settings", app.show_settings},
        {"show_details", app.show_details},
        {"device_code", app.device_code ? app.device_code->user_code : ""},
        {"log_lines", app.log_lines},
        {"frame", g.FrameCount},
        {"key_frame", key_frame_},
        {"runs_started", runs_started_},
        {"runs_finished", runs_finished_},
    };
    // The widget with the keyboard focus, while its focus frame shows.
    std::string focused;
    for (const auto& widget : widgets)
        if (widget.id == g.NavId && !g.NavDisableHighlight) focused = widget.label;
    state_["focused"] = focused;
    state_["scale"] = display_scale();
    nlohmann::json items = nlohmann::json::array();
    for (const auto& widget : widgets)
        items.push_back({{"label", widget.label},
                         {"x", widget.x},
                         {"y", widget.y},
                         {"w", widget.width},
                         {"h", widget.height},
                         {"disabled", widget.disabled}});
    state_["widgets"] = std::move(items);
    replace_file();
}

void TestProbe::write_closed() {
    if (!file_) return;
    state_["closed_at_ns"] = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count();
    replace_file();
}

// Replaced whole, so a reader never sees half a frame.
void TestProbe::replace_file() const {
    auto temporary = *file_;
    temporary += ".tmp";
    std::ofstream(temporary, std::ios::binary | std::ios::trunc) << state_.dump();
    std::error_code ignored;
    std::filesystem::rename(temporary, *file_, ignored);
}
