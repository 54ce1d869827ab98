/*
 * Starts the launcher as a child process, reads what it reports about itself from a JSON state
 * file and steers it from outside with X tools. The constructor waits for a first state and a
 * window, whose id the clicks and screenshots then use. Waiting means polling state(), and clicks
 * take their coordinates from the widgets listed there. close() asks the window to close, waits
 * for the process and measures the delay from the program's own time stamp; the destructor does
 * the same if the test has not.
 */
#include "program_under_test.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/worker_threads.h"
#include "command_output.h"

using namespace std::chrono_literals;

ProgramUnderTest::ProgramUnderTest(const std::filesystem::path& folder)
    : folder_(folder), state_file_(folder / "program-state.json") {
    std::filesystem::create_directories(folder_);
    // A state file left by an earlier program in this folder would satisfy the first wait below
    // before the new program has written anything.
    std::filesystem::remove(state_file_);
    // Has to be set before start_process, because the child takes its environment at start.
    setenv("KORVANE_TEST_STATE_FILE", state_file_.c_str(), 1);
    log_ = OutputFile::create(folder_ / "program.log").value();
    auto started = start_process({KORVANE_PROGRAM, {}, folder_, &*log_, &*log_});
    if (!started) throw std::runtime_error("cannot start the program: " + started.error().text);
    child_ = std::move(*started);
    wait_for([](const nlohmann::json& state) { return !state.empty(); });
    window_id_ = command_output("xdotool search --name '^KorvaneClient$' | head -n 1");
    if (window_id_.empty()) throw std::runtime_error("the program opened no window");
    // Empty output makes atoi return 0, which while_stopped refuses.
    pid_ = std::atoi(command_output("xdotool getwindowpid " + window_id_).c_str());
}

namespace {

// The process state letter of /proc/PID/stat ('T' once stopped).
char process_state(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The name in parentheses may itself hold spaces or brackets, so the search runs from the end.
    // In "123 (a b) T" the last bracket is at index 8 and the state letter at 10. A process that
    // is gone gives an empty line and '?'.
    const auto name_end = line.rfind(')');
    return name_end != std::string::npos && name_end + 2 < line.size() ? line[name_end + 2] : '?';
}

}  // namespace

ProgramUnderTest::~ProgramUnderTest() {
    // A close() that saw the process end has cleared child_, so it is not asked twice. The test is
    // for a value, so exit code 0 counts as closed.
    if (child_ && !close()) {
        // Still running after the close request: do not leave it behind.
        command_output("xdotool search --name '^KorvaneClient$' windowkill 2>/dev/null");
    }
}

// A missing file or incomplete JSON gives a null value instead of an exception; the constructor's
// wait sees that as empty and keeps polling.
nlohmann::json ProgramUnderTest::state() const {
    std::ifstream file(state_file_);
    if (!file) return {};
    std::stringstream text;
    text << file.rdbuf();
    auto state = nlohmann::json::parse(text.str(), nullptr, false);
    return state.is_discarded() ? nlohmann::json{} : state;
}

// Polls about every 50 ms. A timeout is not an error here: the last state read is returned, so
// callers must check for themselves that the condition held.
nlohmann::json ProgramUnderTest::wait_for(const std::function<bool(const nlohmann::json&)>& holds,
                                          std::chrono::seconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    nlohmann::json current;
    while (std::chrono::steady_clock::now() < deadline) {
        current = state();
        if (holds(current)) return current;
        std::this_thread::sleep_for(50ms);
    }
    return current;
}

nlohmann::json ProgramUnderTest::wait_for_status(const std::string& status, std::chrono::seconds timeout) {
    return wait_for([&](const nlohmann::json& s) { return s.value("status", "") == status && !s.value("busy", true); },
                    timeout);
}

// Waits until an enabled widget has the label, then finds it again in that same state. With x 100,
// w 400 and x_fraction 0.9 the pointer goes to x 460, at half the widget's height. True means that
// xdotool succeeded, not that the program has reacted; callers wait for the effect.
bool ProgramUnderTest::click(const std::string& label, float x_fraction) {
    const auto current = wait_for([&](const nlohmann::json& s) {
        for (const auto& widget : s.value("widgets", nlohmann::json::array()))
            if (widget["label"] == label && !widget["disabled"].get<bool>()) return true;
        return false;
    });
    for (const auto& widget : current.value("widgets", nlohmann::json::array())) {
        if (widget["label"] != label || widget["disabled"].get<bool>()) continue;
        const int x = static_cast<int>(widget["x"].get<float>() + widget["w"].get<float>() * x_fraction);
        const int y = static_cast<int>(widget["y"].get<float>() + widget["h"].get<float>() / 2);
        // The pauses keep move, press and release apart in time, so a program that samples the
        // mouse once a frame can see them separately.
        const std::string command = "xdotool mousemove --window " + window_id_ + " " + std::to_string(x) + " " +
                                    std::to_string(y) + " sleep 0.1 mousedown 1 sleep 0.1 mouseup 1 sleep 0.2";
        return std::system(command.c_str()) == 0;
    }
    return false;
}

// The result of the command is ignored, so a failed capture does not fail the test.
void ProgramUnderTest::screenshot(const std::string& name) const {
    const std::string command =
        "import -window " + window_id_ + " '" + (folder_ / (name + ".png")).string() + "' 2>/dev/null";
    std::system(command.c_str());
}

// Freezes the program, runs the action and lets it go on. The returned frame number is the last
// one reported before the action, so a caller can tell later frames from earlier ones.
int ProgramUnderTest::while_stopped(const std::function<void()>& action) {
    // kill() with 0 would signal the test's own process group, and negative numbers address groups
    // too.
    if (pid_ <= 0) throw std::runtime_error("the program's window names no process");
    kill(pid_, SIGSTOP);
    // SIGSTOP takes effect a little after kill() returns, so the state is polled, up to 10000
    // times with 1 ms between.
    for (int tries = 0; tries < 10000 && process_state(pid_) != 'T'; ++tries) std::this_thread::sleep_for(1ms);
    if (process_state(pid_) != 'T') {
        kill(pid_, SIGCONT);
        throw std::runtime_error("the program did not stop");
    }
    // The probe does not change while the program stands still.
    const int frame = state().value("frame", 0);
    action();
    kill(pid_, SIGCONT);
    return frame;
}

std::optional<int> ProgramUnderTest::close(std::chrono::milliseconds limit) {
    if (!child_) return std::nullopt;
    std::system((std::string(KORVANE_CLOSE_WINDOW) + " KorvaneClient").c_str());
    // Only a guard against a hang: the limit is measured from the program's own
    // record of the close.
    const auto give_up = std::chrono::steady_clock::now() + 30s;
    std::optional<int> status;
    while (!status && std::chrono::steady_clock::now() < give_up) {
        // The outer value tells whether the query worked, the inner one whether the process has
        // ended; exit code 0 is still a value and ends the loop.
        if (auto code = child_->exit_code(); code && *code)
            status = **code;
        else
            std::this_thread::sleep_for(5ms);
    }
    const auto ended = std::chrono::steady_clock::now();
    if (!status) {
        std::printf("program still running 30 s after the close request\n");
        return std::nullopt;
    }
    // From here on the program counts as gone: another close() returns nothing. The state file
    // outlives the process and is read next.
    child_.reset();
    const auto closed_at = state().value("closed_at_ns", std::int64_t{-1});
    if (closed_at < 0) {
        std::printf("program ended with status %d, without its window seeing a close\n", *status);
        return status;
    }
    // The subtraction needs the program's stamp to come from the same steady clock, counted in
    // nanoseconds.
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(ended.time_since_epoch() -
                                                                            std::chrono::nanoseconds(closed_at));
    std::printf("program ended %lld ms after its window saw the close\n", static_cast<long long>(took.count()));
    // An end that came too late gives no value, like a hang. With a limit of 500 ms, 480 passes
    // the status on and 520 does not.
    if (took > limit) return std::nullopt;
    return status;
}

// Looks for the deadline message in the program's log. An empty log also gives true, so the answer
// means something only after the program has ended.
bool ProgramUnderTest::workers_heeded_the_stop() const {
    std::ifstream log(folder_ / "program.log");
    std::stringstream text;
    text << log.rdbuf();
    return text.str().find(CLOSE_DEADLINE_REACHED) == std::string::npos;
}
