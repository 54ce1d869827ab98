#pragma once
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "app/launcher_app.h"
#include "ui/metrics.h"

// The window's size in points, as it opens.
inline const ImVec2 WINDOW_SIZE{WINDOW_WIDTH.value, WINDOW_HEIGHT.value};

// A widget as ImGui reported it through its item hooks in the last frame.
struct SeenItem {
    ImGuiID id = 0;
    std::string label;
    ImRect rect;
    bool disabled = false;
};

// One line of text found in the last frame's draw data, read back from the
// glyph quads (blanks come back from the gaps between glyphs).
struct DrawnText {
    std::string text;
    ImU32 colour = 0;
    float size = 0;
    bool monospace = false;
    ImVec2 position;
    std::vector<const ImFontGlyph*> glyphs;  // the atlas glyph of each character drawn (blanks have none)
};

// The real frame function, theme and fonts in an ImGui context with no
// backend: the font atlas is built by the FreeType builder, nothing is sent to
// a GPU. Input is simulated through ImGuiIO, the keyboard as the window maps
// it. The display size is in points; everything is drawn at the given scale.
class HeadlessUi {
public:
    explicit HeadlessUi(ImVec2 display = WINDOW_SIZE, float scale = 1.0f);
    ~HeadlessUi();
    HeadlessUi(const HeadlessUi&) = delete;
    HeadlessUi& operator=(const HeadlessUi&) = delete;

    // What one frame draws: update_frame by default, or a part of the window.
    using Scene = std::function<void()>;
    static Scene whole_window(LauncherApp& app);

    // One frame of update_frame; returns what it returned.
    std::optional<std::chrono::milliseconds> frame(LauncherApp& app);
    void frame(const Scene& scene);
    // Moves the pointer onto the widget with that label and clicks it (press
    // and release, a frame each, as a user would); false when not drawn.
    bool click(const Scene& scene, std::string_view label);
    bool click(LauncherApp& app, std::string_view label) { return click(whole_window(app), label); }
    // Types the characters, one frame each, into the focused widget.
    void type(LauncherApp& app, std::string_view text);
    // Presses and releases a key (ImGuiKey_Tab, ImGuiKey_Enter, …), a frame each.
    void press(LauncherApp& app, ImGuiKey key, bool shift = false);
    // The label of the widget with the keyboard focus while its frame shows;
    // empty when none.
    std::string focused() const;

    const SeenItem* item(std::string_view label) const;
    const std::vector<SeenItem>& items() const { return items_; }
    std::vector<DrawnText> texts() const;
    // The first drawn line containing the text, ignoring blanks at its ends.
    std::optional<DrawnText> text(std::string_view contains) const;

    // Called by the item hooks.
    void record_item(ImGuiContext& context, ImGuiID id, const char* label);

private:
    ImGuiContext* context_;
    std::vector<SeenItem> items_;
    std::vector<SeenItem> items_in_frame_;
};
