#pragma once
#include <cstdlib>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include "app/launcher_app.h"
#include "headless_ui.h"
#include "recording_workers.h"
#include "temp_dir.h"
#include "ui/layout.h"
#include "ui/sign_in_card.h"

// A window state made by the real creation step, with recording workers and
// a throwaway home and settings folder, and a headless ImGui to draw it.
class UiTest : public ::testing::Test {
protected:
    UiTest() {
        setenv("HOME", home.path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home.path() / "config").c_str(), 1);
        app.emplace(create_launcher_app([] {}, recording_workers(calls)));
    }

    // The card alone in a 560-wide column, with the endpoint mode given.
    HeadlessUi::Scene card_scene(bool aad_mode) {
        return [this, aad_mode] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
            ImGui::Begin("card under test", nullptr, ImGuiWindowFlags_NoDecoration);
            column(560, [&] { draw_card(*app, aad_mode); });
            ImGui::End();
        };
    }

    TempDir home;
    std::shared_ptr<WorkerCalls> calls = std::make_shared<WorkerCalls>();
    std::optional<LauncherApp> app;
    HeadlessUi ui;
};
