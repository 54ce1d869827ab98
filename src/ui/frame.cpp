#include "ui/frame.h"

#include <imgui.h>

#include "ui/header.h"
#include "ui/panel.h"
#include "ui/scale.h"
#include "ui/settings_page.h"
#include "ui/start_page.h"

namespace {

// The central area below the header. A page taller than the window scrolls,
// so a window made small for a small screen still reaches every control.
void draw_central_area(LauncherApp& app) {
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    const float top = viewport->WorkPos.y + scaled(HEADER_PANEL_HEIGHT);
    begin_panel("central", ImVec2(viewport->WorkPos.x, top),
                ImVec2(viewport->WorkSize.x, viewport->WorkPos.y + viewport->WorkSize.y - top),
                scaled(PANEL_MARGIN, PANEL_MARGIN), true);
    if (app.show_settings)
        draw_settings_page(app);
    else
        draw_start_page(app);
    ImGui::EndChild();
}

}  // namespace

std::optional<std::chrono::milliseconds> update_frame(LauncherApp& app) {
    drain_events(app);
    begin_panels();
    draw_header(app);
    draw_central_area(app);
    ImGui::End();
    if (app.busy) return BUSY_REDRAW_INTERVAL;
    return std::nullopt;
}
