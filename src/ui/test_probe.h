#pragma once
#include <filesystem>
#include <optional>

#include <nlohmann/json.hpp>

#include "app/launcher_app.h"

// Test builds only (KORVANE_TEST_HOOKS): once each frame is on the screen the
// window writes what it shows to the file named by KORVANE_TEST_STATE_FILE,
// as JSON: the status line and the other fields a player sees, and every
// labelled widget with its rectangle in window coordinates, so the journey
// tests can click the real program with real X11 input. Beside them, what a
// test can wait on instead of the clock:
// - "frame": the frame's number; "key_frame": the number of the last frame
//   in which a key went down;
// - "runs_started", "runs_finished": how many runs (spells of `busy`) have
//   begun and ended;
// - once the window was closed, "closed_at_ns": when the frame loop saw the
//   close, on the steady clock (CLOCK_MONOTONIC, the same in every process).
class TestProbe {
public:
    // Reads KORVANE_TEST_STATE_FILE; when it is unset or empty the probe
    // writes nothing.
    TestProbe();
    // Takes the widgets seen in this frame and replaces the file whole.
    void write_frame(const LauncherApp& app);
    // After the frame loop has ended: the last frame's state and the time.
    void write_closed();

private:
    void replace_file() const;

    std::optional<std::filesystem::path> file_;
    nlohmann::json state_;
    int key_frame_ = 0;
    int runs_started_ = 0;
    int runs_finished_ = 0;
    bool busy_ = false;
};
