#include <thread>

#include <gtest/gtest.h>
#include <imgui.h>

#include "ui/item_hooks.h"

namespace {

// The program's own ImGui reports its labelled widgets to the test probe, on
// the GUI thread only.
TEST(ItemHooks, ReportTheFramesWidgetsOnTheGuiThreadOnly) {
    ImGuiContext* context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(400, 300);
    io.DeltaTime = 1.0f / 60.0f;
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    io.Fonts->GetTexDataAsAlpha8(&pixels, &width, &height);
    take_seen_widgets();  // switches the hooks on for the next frame

    ImGui::NewFrame();
    ImGui::Begin("window");
    ImGui::Button("Spielen");
    ImGui::End();
    ImGui::Render();
    const std::vector<SeenWidget> seen = take_seen_widgets();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().label, "Spielen");
    EXPECT_FALSE(seen.back().disabled);

    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(std::thread([] { take_seen_widgets(); }).join(), "the item hooks run on the GUI thread only");
    ImGui::DestroyContext(context);
}

}  // namespace
