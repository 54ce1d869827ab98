#include "ui/log_view.h"

#include <algorithm>
#include <cmath>

#include <imgui.h>

#include "app/paths.h"
#include "platform/folder_opener.h"
#include "ui/card_styles.h"
#include "ui/fonts.h"
#include "ui/palette.h"
#include "ui/scale.h"
#include "ui/widgets.h"

namespace {

constexpr const char* EMPTY_LOG = "— noch keine Ausgaben —";

// The scroll area's size: the lines' natural width up to `max_width`, and the
// height they take wrapped at that width, up to the maximum.
ImVec2 scroll_area_size(const std::deque<std::string>& lines, float max_width) {
    const float spacing = ImGui::GetStyle().ItemSpacing.y;
    if (lines.empty()) {
        const ImFont* body = font_of(text_size::BODY);
        const ImVec2 text = body->CalcTextSizeA(body->FontSize, FLT_MAX, 0.0f, EMPTY_LOG);
        return ImVec2(std::min(text.x, max_width), text.y);
    }
    ImFont* font = font_of(text_size::SMALL, true);
    const float pixels = font->FontSize;
    const float max_height = scaled(LOG_VIEW_MAX_HEIGHT);
    float width = 0.0f;
    for (const auto& line : lines) {
        width = std::max(width, font->CalcTextSizeA(pixels, FLT_MAX, 0.0f, line.data(), line.data() + line.size()).x);
    }
    width = std::min(std::ceil(width) + 1.0f, max_width);
    float height = -spacing;
    for (const auto& line : lines) {
        height += spacing + font->CalcTextSizeA(pixels, FLT_MAX, width, line.data(), line.data() + line.size()).y;
        if (height > max_height) {
            // Room for the scroll bar that the taller content brings.
            return ImVec2(std::min(width + ImGui::GetStyle().ScrollbarSize, max_width), max_height);
        }
    }
    return ImVec2(width, height);
}

std::string joined_lines(const std::deque<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    return text;
}

// A game folder that does not exist yet is made, so the file manager opens on
// the place the game will be installed into.
void open_game_folder() {
    const std::filesystem::path folder = game_dir();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    open_folder(folder);
}

}  // namespace

void draw_log_actions(const std::deque<std::string>& lines) {
    if (secondary_button("Log kopieren")) ImGui::SetClipboardText(joined_lines(lines).c_str());
    if (secondary_button("Ordner öffnen")) open_game_folder();
}

void draw_log_view(const std::deque<std::string>& lines) {
    const float max_width = ImGui::GetContentRegionAvail().x - 2 * scaled(LOG_BOX_MARGIN);
    const ImVec2 size = scroll_area_size(lines, max_width);
    log_box(0.0f, [&] {
        ImGui::BeginChild("log", size, false);
        if (lines.empty()) {
            styled_label(EMPTY_LOG, {.colour = palette::text_muted});
        } else {
            for (const auto& line : lines) styled_label(line, {.size = text_size::SMALL, .monospace = true});
        }
        // Follow new lines while the view is at its end; stay put once scrolled up.
        if (ImGui::GetScrollY() >= ImGui::GetScrollMaxY()) ImGui::SetScrollHereY(1.0f);
        ImGui::EndChild();
    });
}
