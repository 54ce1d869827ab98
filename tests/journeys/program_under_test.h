#pragma once
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/process.h"

// The real launcher binary (a test build) in the X display of the test, driven
// with real X11 input through xdotool. It reports what it shows after every
// frame into a state file (see the program's test probe); a step waits on that.
class ProgramUnderTest {
public:
    // Starts the program with the test's environment; its output goes to
    // program.log in the folder.
    explicit ProgramUnderTest(const std::filesystem::path& folder);
    ~ProgramUnderTest();
    ProgramUnderTest(const ProgramUnderTest&) = delete;
    ProgramUnderTest& operator=(const ProgramUnderTest&) = delete;

    // The last frame's state, once the program has drawn one.
    nlohmann::json state() const;
    // Waits until the predicate holds on a frame's state (at most the time-out);
    // returns the state it held on, or the last one seen.
    nlohmann::json wait_for(const std::function<bool(const nlohmann::json&)>& holds,
                            std::chrono::seconds timeout = std::chrono::seconds(60));
    nlohmann::json wait_for_status(const std::string& status, std::chrono::seconds timeout = std::chrono::seconds(60));

    // Clicks the middle of the widget with that label (false when not shown or
    // dimmed), or a point inside it at the given fraction of its width.
    bool click(const std::string& label, float x_fraction = 0.5f);
    // Saves a screenshot of the window as NAME.png in the folder.
    void screenshot(const std::string& name) const;
    // Stops the program, runs the action and lets the program go on, so input
    // the action sends reaches the program all at once, within one frame.
    // Returns the number of the last frame the program had drawn before.
    int while_stopped(const std::function<void()>& action);
    // Asks the window to close, as its close button would, and waits for the
    // program to end (at most 30 s). Returns its exit status: nothing when it
    // did not end, or ended later than the limit after its window saw the
    // close (the probe's time, against when the process was seen gone).
    std::optional<int> close(std::chrono::milliseconds limit = std::chrono::seconds(30));
    // After close(): every worker heeded the stop, rather than the close
    // deadline ending the process while one still waited.
    bool workers_heeded_the_stop() const;

private:
    std::filesystem::path folder_;
    std::filesystem::path state_file_;
    std::optional<OutputFile> log_;
    std::optional<ChildProcess> child_;
    std::string window_id_;
    int pid_ = 0;
};
