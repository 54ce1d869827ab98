/*
 * Runs the game worker against fake services and asks it to stop as soon as a chosen state is
 * reached, such as the first bytes of a download or a process id noted by a script. The worker's
 * events are gathered as text lines, and each test then looks at those lines and at the files and
 * processes left behind. The scripts standing in for Java use exec, so the id they note stays
 * valid for the program that replaces the shell.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sys/wait.h>

#include "app/game_worker.h"
#include "core/run_stop.h"
#include "event_record.h"
#include "eventually.h"
#include "fixtures_game.h"
#include "fixtures_java.h"
#include "live_process.h"
#include "platform/process.h"
#include "shell_script.h"
#include "stop_run.h"
#include "temp_dir.h"

// A game run asked to stop, as a closing window asks it: each long wait of the
// run ends because of the stop, the run sends nothing more, no half file is left
// under a final name, and a game that was started keeps running.

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

class StoppedGameRun : public testing::Test {
protected:
    // Only builds the fixture. Nothing is served until publish is called, so a test can still
    // alter a copy first.
    GameFixture fixture_with(std::vector<std::string> game_arguments) {
        return fake_game_fixture(services.base(), std::move(game_arguments));
    }
    // A Java that notes its process id in `pid_file` (for the game start only,
    // or for every call) and then is the Java 25 wrapper.
    std::string noting_java(const fs::path& pid_file, bool game_only) {
        const std::string note = "echo $$ > '" + pid_file.string() + "'";
        return write_shell_script(dir.path(), "java",
                                  (game_only ? "if [ \"$1\" != -version ]; then " + note + "; fi" : note) +
                                      "\nexec '" + java25_wrapper().string() + "' \"$@\"")
            .string();
    }
    void run_worker(std::stop_token stop, Settings settings) {
        game_worker(Session{"uuid-1", "Steve", "secret-token"}, settings, channel.first, [this] { ++redraws; },
                    std::move(stop), services.targets(game_dir));
    }
    // Stops the run once `reached` holds; afterwards `events` holds what it sent.
    StopOutcome stop_once(const Settings& settings, const std::function<bool()>& reached) {
        // The condition drains the channel before it asks `reached`, so `reached` may look at
        // `events`. The drain after stop_when picks up what was sent since the last check.
        auto outcome = stop_when([&](std::stop_token stop) { run_worker(std::move(stop), settings); },
                                 [&] {
                                     collect();
                                     return reached();
                                 });
        collect();
        return outcome;
    }
    void collect() {
        // Appends, so lines from earlier drains stay in order. A test that starts a second run has
        // to clear `events` first.
        for (auto& line : describe_all(drain_all(channel.second))) events.push_back(std::move(line));
    }
    bool sent(const std::string& line) const { return std::find(events.begin(), events.end(), line) != events.end(); }
    // Status lines from before the stop are allowed. An error, either of the two final events or a
    // single call of the redraw callback is not.
    void expect_ended_silently(const StopOutcome& outcome) {
        EXPECT_TRUE(outcome.reached);
        for (const auto& line : events) {
            EXPECT_FALSE(line.starts_with("Error")) << line;
            EXPECT_NE(line, "Finished");
            EXPECT_NE(line, "GameStarted");
        }
        EXPECT_EQ(redraws, 0);
    }

    TempDir dir;
    // Built from `dir`, which therefore has to be declared above it: members are initialised in
    // the order of their declaration.
    fs::path game_dir = dir.path() / ".minecraft";
    GameFakeServices services;
    std::pair<EventSender, EventReceiver> channel = make_event_channel();
    Lines events;
    int redraws = 0;
};

TEST_F(StoppedGameRun, StopMidDownloadLeavesNoFileAndTheNextRunInstalls) {
    GameFixture fixture = fixture_with({"--exitCode", "0"});
    GameFixture large_client = fixture;
    // The client JAR comes as a large body that stops halfway until released.
    const std::string stalled = "/data/stalled-client.jar";
    // Only the copy points to the stalled body. `fixture` keeps the working address, and
    // publishing it later puts the normal client back for the second run.
    large_client.version["downloads"]["client"]["url"] = services.base() + stalled;
    large_client.publish(services);
    services.serve_generated(stalled, 8 * 1024 * 1024);
    services.stall(stalled);

    const fs::path jar = game_dir / "versions/26.1/26.1.jar";
    const fs::path part = game_dir / "versions/26.1/26.1.jar.part";
    const Settings settings{.ram_gb = 1, .java_path = java25_wrapper().string()};
    // Bytes in the part file prove that the download is under way. For a missing file file_size
    // returns the largest possible value, which is also greater than 0, so the error has to be
    // checked as well.
    auto outcome = stop_once(settings, [&] {
        std::error_code error;
        return fs::file_size(part, error) > 0 && !error;
    });
    expect_ended_silently(outcome);
    EXPECT_TRUE(sent("Status: Client-JAR laden …"));
    EXPECT_FALSE(fs::exists(jar));
    EXPECT_FALSE(fs::exists(part));
    // Released only after the checks, so it was the stop that ended the download and not the
    // arrival of the rest.
    services.release();

    fixture.publish(services);
    events.clear();
    // A default stop_token can never be asked to stop, so this run goes through to its end.
    run_worker({}, settings);
    collect();
    EXPECT_TRUE(sent("GameStarted"));
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), "Finished");
    // The size is that of the fixture's small client, so nothing of the 8 MiB body was taken over.
    EXPECT_EQ(fs::file_size(jar), fixture.files.at(FIXTURE_CLIENT_PATH).size());
}

TEST_F(StoppedGameRun, StopDuringTheJavaProbeEndsTheProbe) {
    fixture_with({}).publish(services);
    const fs::path pid_file = dir.path() / "probe.pid";
    const std::string java = write_shell_script(dir.path(), "java", "echo $$ > '" + pid_file.string() + "'\nexec sleep 60");
    auto outcome = stop_once(Settings{.java_path = java}, [&] { return pid_in(pid_file).has_value(); });
    expect_ended_silently(outcome);
    // The probe comes before the first status line and the first request, so a run stopped here
    // has sent and fetched nothing.
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(services.requested_paths().empty());
    ASSERT_TRUE(pid_in(pid_file));
    EXPECT_FALSE(process_alive(*pid_in(pid_file)));
}

// The game is stopped before Java has read its arguments: it reads them only
// once the run has ended, and still starts.
TEST_F(StoppedGameRun, StopDuringTheWatchLeavesTheGameRunning) {
    fixture_with({"--exitCode", "0", "--sleepMs", "30000"}).publish(services);
    const fs::path pid_file = dir.path() / "game.pid";
    const fs::path go = dir.path() / "go";
    // The -version probe goes straight to the wrapper and succeeds. Any other call notes its id,
    // then waits for the `go` file before it becomes Java.
    const std::string java =
        write_shell_script(dir.path(), "java",
                           "if [ \"$1\" != -version ]; then echo $$ > '" + pid_file.string() + "'; while [ ! -e '" +
                               go.string() + "' ]; do sleep 0.05; done; fi\nexec '" + java25_wrapper().string() +
                               "' \"$@\"")
            .string();
    auto outcome = stop_once(Settings{.ram_gb = 1, .java_path = java}, [&] { return pid_in(pid_file).has_value(); });
    expect_ended_silently(outcome);
    EXPECT_TRUE(sent("Status: Starte Minecraft 26.1 …"));
    ASSERT_TRUE(pid_in(pid_file));
    const int game = *pid_in(pid_file);
    std::ofstream(go) << "";
    // The wait also ends when the game dies, so a failure shows at once. The two checks after it
    // tell which of the two happened.
    EXPECT_TRUE(eventually([&] { return fs::exists(game_dir / "fake-game-report.txt") || !process_alive(game); }));
    EXPECT_TRUE(fs::exists(game_dir / "fake-game-report.txt"));
    EXPECT_TRUE(process_alive(game));
    // The game would sleep for 30 seconds. It is killed, then reaped so that no zombie stays
    // behind.
    kill(game, SIGKILL);
    waitpid(game, nullptr, 0);
}

// The condition holds from the start, so the stop comes right away. The reason must be Stopped,
// which tells it apart from the time limit of 60 seconds.
TEST(StoppedCapture, StopEndsTheProgramAtOnce) {
    stop_when(
        [](std::stop_token stop) {
            auto result = run_captured("sleep", {"60"}, std::chrono::seconds(60), std::move(stop));
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error().reason, CaptureFailure::Reason::Stopped);
        },
        [] { return true; });
}

}  // namespace
