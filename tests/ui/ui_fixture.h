#pragma once
#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include "app/launcher_app.h"
#include "env_override.h"
#include "headless_ui.h"
#include "recording_workers.h"
#include "temp_dir.h"
#include "ui/card.h"
#include "ui/layout.h"

// The two tabs' labels, as the headless UI reports them.
inline constexpr const char* SETTINGS_TAB = "  ⚙ Einstellungen  ";
inline constexpr const char* START_TAB = "  🏠 Start  ";

// A window state made by the real creation step, with recording workers and
// a throwaway home and settings folder, in live mode whatever the caller's
// environment holds, and a headless ImGui to draw it.
class UiTest : public ::testing::Test {
protected:
    UiTest() { app.emplace(create_launcher_app([] {}, recording_workers(calls), recording_token_store(calls))); }

    // The card alone in a 560-wide column, with the endpoint mode given.
    HeadlessUi::Scene card_scene(bool aad_mode) {
        return [this, aad_mode] {
            app->aad_mode = aad_mode;
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
            ImGui::Begin("card under test", nullptr, ImGuiWindowFlags_NoDecoration);
            column(560, [&] { draw_card(*app); });
            ImGui::End();
        };
    }

    TempDir home;
    EnvOverride home_variable{"HOME", home.path().c_str()};
    EnvOverride config_home{"XDG_CONFIG_HOME", (home.path() / "config").c_str()};
    EnvOverride endpoint_mode{"KORVANE_MS_MODE", nullptr};
    EnvOverride client_id{"KORVANE_MS_CLIENT_ID", nullptr};
    std::shared_ptr<WorkerCalls> calls = std::make_shared<WorkerCalls>();
    std::optional<LauncherApp> app;
    HeadlessUi ui;
};
