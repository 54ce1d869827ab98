/*
 * Runs small shell scripts in place of Java to check how a game start turns an exit code and a log
 * file into events and a result. The script's output lands in the launch log inside the game
 * folder, and a failure within the watch time sends the end of that log as events before the error
 * is returned. The tests read the returned value, the drained events and the log itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "event_record.h"
#include "fake_poll_clock.h"
#include "game/game_process.h"
#include "shell_script.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

class GameProcess : public testing::Test {
protected:
    std::string script(const std::string& name, const std::string& body) {
        return write_shell_script(dir.path(), name, body).string();
    }
    std::expected<void, std::string> spawn(const std::string& java, const std::vector<std::string>& jvm = {},
                                           const std::vector<std::string>& game = {}) {
        return spawn_game(java, jvm, "Main", game, game_dir, channel.first);
    }
    std::vector<std::string> events() { return describe_all(drain_all(channel.second)); }
    std::string log_text() {
        std::ifstream in(game_dir / LAUNCH_LOG_NAME, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    TempDir dir;
    fs::path game_dir = dir.path() / "game";
    std::pair<EventSender, EventReceiver> channel = make_event_channel();

    // The start does not create the game folder itself: pointed at a folder that does not exist,
    // it fails on the log file.
    void SetUp() override { fs::create_directories(game_dir); }
};

TEST(LogTail, KeepsTheLastSixtyLinesOfUtf8TextOnly) {
    std::string log;
    for (int i = 1; i <= 100; ++i) log += "line " + std::to_string(i) + "\r\n";
    log += "last without end";
    const auto tail = log_tail_lines(log);
    ASSERT_EQ(tail.size(), 60u);
    EXPECT_EQ(tail.front(), "line 42");
    EXPECT_EQ(tail[58], "line 100");
    EXPECT_EQ(tail.back(), "last without end");

    // An empty line in the middle is kept, but the final line end does not add one.
    EXPECT_EQ(log_tail_lines("a\n\nb\n"), (std::vector<std::string_view>{"a", "", "b"}));
    // One invalid byte makes the whole log unusable, so even the readable "ok" line is not
    // returned.
    EXPECT_TRUE(log_tail_lines("ok\n\xff\xfe broken\n").empty());
}

TEST_F(GameProcess, EarlyNonZeroExitSendsTheLogTailThenFails) {
    auto java = script("java", "i=1; while [ $i -le 100 ]; do echo \"game line $i\"; i=$((i+1)); done\n"
                               "echo 'on stderr' >&2\nexit 3");
    auto result = spawn(java);
    ASSERT_FALSE(result);
    const std::string log_path = (game_dir / LAUNCH_LOG_NAME).string();
    EXPECT_EQ(result.error(), "Minecraft wurde sofort beendet (Exit-Code 3). Details im Log: " + log_path);
    auto sent = events();
    ASSERT_EQ(sent.size(), 60u);
    EXPECT_EQ(sent.front(), "Log: game line 42");
    EXPECT_EQ(sent[58], "Log: game line 100");
    EXPECT_EQ(sent.back(), "Log: on stderr");
}

TEST_F(GameProcess, UnreadableLogGivesNoLinesBeforeTheError) {
    // The octal escape writes the byte 0xFF, which never occurs in UTF-8. The error must still
    // arrive, just without log lines.
    auto result = spawn(script("java", "printf 'bad \\377 byte\\n'; exit 1"));
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().starts_with("Minecraft wurde sofort beendet (Exit-Code 1)"));
    EXPECT_TRUE(events().empty());
}

TEST_F(GameProcess, CleanExitIsReportedAsStartedWithArgumentsAndFolderIntact) {
    std::ofstream(game_dir / LAUNCH_LOG_NAME) << "old run";
    // The script prints its working folder and then each argument in brackets on a line of its
    // own, so an empty or split argument would be visible.
    auto java = script("java", "pwd; printf '[%s]\\n' \"$@\"; exit 0");
    // Spaces, an empty argument, $(id) and quotes must arrive unchanged, which shows that no shell
    // interprets them on the way. The old log text is gone because each start begins a new log.
    ASSERT_TRUE(spawn(java, {"-Xmx1G", "-Dp=a b"}, {"--xuid", "", "$(id)", "\"q\""}));
    EXPECT_EQ(events(), std::vector<std::string>{"GameStarted"});
    EXPECT_EQ(log_text(), game_dir.string() + "\n[-Xmx1G]\n[-Dp=a b]\n[Main]\n[--xuid]\n[]\n[$(id)]\n[\"q\"]\n");
}

TEST_F(GameProcess, StartFailuresUseTheLaunchersOwnTexts) {
    const std::string missing = (dir.path() / "no-java").string();
    auto not_started = spawn(missing);
    ASSERT_FALSE(not_started);
    EXPECT_EQ(not_started.error(),
              "Java-Start fehlgeschlagen (" + missing + "). Ist JDK 25 installiert bzw. der Pfad gesetzt?");

    // Java can be started this time, so the log file is the one thing left to fail.
    game_dir = dir.path() / "no-such-folder";
    auto no_log = spawn(script("java", "exit 0"));
    ASSERT_FALSE(no_log);
    EXPECT_EQ(no_log.error(), "Konnte Log-Datei nicht anlegen: " + (game_dir / LAUNCH_LOG_NAME).string());
    EXPECT_TRUE(events().empty());
}

// The whole twelve-second window on a clock that moves only when slept on: a
// late failure is never noticed.
TEST_F(GameProcess, GameStillRunningAfterTheWindowIsReportedAsStarted) {
    // The script really sleeps for 13 seconds, but the watch measures time on the fake clock, so
    // the test does not wait that long.
    FakePollClock time;
    ASSERT_TRUE(spawn_game(script("java", "sleep 13; exit 1"), {}, "Main", {}, game_dir, channel.first, time.clock()));
    EXPECT_EQ(events(), std::vector<std::string>{"GameStarted"});
    ASSERT_FALSE(time.sleeps.empty());
    EXPECT_EQ(time.sleeps.front(), EXIT_POLL_INTERVAL);
    EXPECT_GT(time.now - std::chrono::steady_clock::time_point{}, EARLY_EXIT_WINDOW);
}

}  // namespace
