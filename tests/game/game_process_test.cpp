/*
 * Starts the game as a child process and checks what the watch for an early exit reports: a log
 * tail, an error, or a start event. Shell scripts stand in for Java where exit codes and output
 * are enough; two tests run a real JVM with a small compiled class to see arguments, permissions
 * and crash files from inside the process. Events go into the fixture's channel during the start
 * and are read as text after the call returns. Tests that control the watch pass a fake clock,
 * whose time moves when the watch sleeps on it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <thread>

#include "env_override.h"
#include "event_record.h"
#include "fake_poll_clock.h"
#include "fixtures_java.h"
#include "game/game_process.h"
#include "shell_script.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Members initialise in declaration order, so dir has to stand before game_dir, which is built
// from its path. A test may point game_dir elsewhere after SetUp, because spawn reads the member
// at call time.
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

    TempDir dir;
    fs::path game_dir = dir.path() / "game";
    std::pair<EventSender, EventReceiver> channel = make_event_channel();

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

    EXPECT_EQ(log_tail_lines("a\n\nb\n"), (std::vector<std::string_view>{"a", "", "b"}));
    // Bytes that are not UTF-8 empty the whole result: the valid first line is not handed back
    // either.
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
    // The shell's printf turns \377 into the byte 0xFF, which cannot occur in UTF-8 text.
    auto result = spawn(script("java", "printf 'bad \\377 byte\\n'; exit 1"));
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().starts_with("Minecraft wurde sofort beendet (Exit-Code 1)"));
    EXPECT_TRUE(events().empty());
}

// Run by the real JVM: writes its arguments (each ended by a NUL), its own
// command line as other users see it in /proc, and what it finds of the
// argument file named there; with "--crash" first, the JVM crashes instead.
constexpr const char* ARGUMENT_REPORT_SOURCE = R"java(
import java.io.*;
import java.lang.management.*;
import java.nio.file.*;
import java.nio.file.attribute.*;

public class ArgumentReport {
    public static void main(String[] args) throws Exception {
        if (args.length > 0 && args[0].equals("--crash")) System.out.println(new long[Integer.MAX_VALUE - 8].length);
        ByteArrayOutputStream arguments = new ByteArrayOutputStream();
        for (String arg : args) {
            arguments.write(arg.getBytes("UTF-8"));
            arguments.write(0);
        }
        Files.write(Paths.get("arguments.bin"), arguments.toByteArray());
        byte[] commandLine = Files.readAllBytes(Paths.get("/proc/self/cmdline"));
        Files.write(Paths.get("cmdline.bin"), commandLine);
        String[] words = new String(commandLine, "UTF-8").split("\0");
        Path file = Paths.get(words[words.length - 1].substring(1));
        try (PrintWriter report = new PrintWriter("report.tmp")) {
            report.println(file.getParent());
            report.println(PosixFilePermissions.toString(Files.getPosixFilePermissions(file)));
            report.println(PosixFilePermissions.toString(Files.getPosixFilePermissions(file.getParent())));
            report.println(Paths.get("").toAbsolutePath());
            for (String option : ManagementFactory.getRuntimeMXBean().getInputArguments()) report.println(option);
        }
        Files.move(Paths.get("report.tmp"), Paths.get("report.txt"));
    }
}
)java";

// A watch whose sleeps wait (bounded) until `sign` exists in the game
// folder, so that the JVM has got going whatever the machine's speed.
PollClock clock_waiting_for(FakePollClock& time, const fs::path& sign) {
    PollClock clock = time.clock();
    clock.sleep = [&time, sign](std::chrono::milliseconds step) {
        // At most 6000 waits of 10 ms, about a minute, pass before a step of fake time is let
        // through; once sign exists, later steps pass at once. The step is then recorded and added
        // by hand, because this lambda replaces the fake clock's own sleep.
        for (int tries = 0; tries < 6000 && !fs::exists(sign); ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        time.sleeps.push_back(step);
        time.now += step;
    };
    return clock;
}

std::vector<std::string> lines_of(const std::string& text, char end) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    // getline keeps empty pieces between two terminators but adds none after a final one, so an
    // empty argument survives and the count stays exact.
    for (std::string line; std::getline(in, line, end);) lines.push_back(line);
    return lines;
}

// The access token must not be readable by other users: Java gets every
// argument from a file only the player can read, expands it for the
// arguments after the main class too, and the file is gone after the watch.
TEST_F(GameProcess, ArgumentsReachTheRealJvmExactlyThroughAPrivateFile) {
    EnvOverride utf8_locale("LC_ALL", "C.UTF-8");  // the JVM reads its arguments in the locale's encoding
    const fs::path classes = compiled_java_class("ArgumentReport", ARGUMENT_REPORT_SOURCE);
    const std::vector<std::string> jvm{"-cp", classes.string(), "-Dkorvane.probe=a \"b\" \\c"};
    // The values carry what an argument file or a shell could misread: an empty word, blanks,
    // quotes, line breaks, a leading # or @, and a command substitution. A trailing backslash
    // could escape a closing quote, and the last value needs the UTF-8 locale set above.
    const std::vector<std::string> game{"--accessToken", "secret-token-4711", "", "with blank", "quote\"inside",
                                        "back\\slash\\", "tab\tand\r\nline", "#no comment", "@no-file",
                                        "'single'", "$(id)", "ü → 🎮"};
    FakePollClock time;
    // The watch must last until the class has inspected the argument file, which is gone
    // afterwards. The report is moved into place as its last step, so its name never shows a
    // half-written file.
    ASSERT_TRUE(spawn_game(real_java().string(), jvm, "ArgumentReport", game, game_dir, channel.first,
                           clock_waiting_for(time, game_dir / "report.txt")));
    EXPECT_EQ(events(), std::vector<std::string>{"GameStarted"});

    EXPECT_EQ(lines_of(read_text(game_dir / "arguments.bin"), '\0'), game);
    const auto command_line = lines_of(read_text(game_dir / "cmdline.bin"), '\0');
    ASSERT_EQ(command_line.size(), 2u);
    EXPECT_EQ(command_line[0], real_java().string());
    EXPECT_TRUE(command_line[1].starts_with("@"));
    const auto report = lines_of(read_text(game_dir / "report.txt"), '\n');
    ASSERT_GE(report.size(), 4u);
    EXPECT_EQ(command_line[1], "@" + (fs::path(report[0]) / "arguments").string());
    EXPECT_EQ(report[1], "rw-------");
    EXPECT_EQ(report[2], "rwx------");
    EXPECT_EQ(report[3], fs::absolute(game_dir).string());
    const std::vector<std::string> options(report.begin() + 4, report.end());
    EXPECT_EQ(options, (std::vector<std::string>{"-Dkorvane.probe=a \"b\" \\c",
                                                 "-XX:ErrorFile=" + (game_dir / "jvm-crashes/hs_err_pid%p.log").string()}));
    EXPECT_FALSE(fs::exists(report[0]));
}

// A crashing JVM writes its command line, token included, into its error
// file: that goes into a folder only the player can read, never the game folder.
TEST_F(GameProcess, TheJvmsErrorFileIsWrittenWhereOnlyThePlayerCanRead) {
    const fs::path classes = compiled_java_class("ArgumentReport", ARGUMENT_REPORT_SOURCE);
    const fs::path crashes = game_dir / JVM_ERROR_FOLDER;
    // The folder has to exist before the start, because the clock's sleep below lists it and
    // directory_iterator throws on a missing path.
    fs::create_directories(crashes);
    fs::permissions(crashes, fs::perms::all);  // left open by someone: made private again
    std::vector<fs::path> written;
    FakePollClock time;
    PollClock clock = time.clock();
    clock.sleep = [&](std::chrono::milliseconds step) {
        // The loop stops after the first listing that finds something, so later sleeps skip it and
        // the same error file is not counted twice.
        for (int tries = 0; tries < 6000 && written.empty(); ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            for (const auto& entry : fs::directory_iterator(crashes)) written.push_back(entry.path());
        }
        time.now += step;
    };
    // The class asks for one array of nearly 16 GiB, and the option turns the resulting
    // OutOfMemoryError into a JVM crash that writes an error file.
    spawn_game(real_java().string(), {"-cp", classes.string(), "-XX:+CrashOnOutOfMemoryError"}, "ArgumentReport",
               {"--crash", "--accessToken", "secret-token-4711"}, game_dir, channel.first, clock);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_TRUE(written.front().filename().string().starts_with("hs_err_pid"));
    EXPECT_EQ(fs::status(crashes).permissions() & fs::perms::all, fs::perms::owner_all);
    for (const auto& entry : fs::directory_iterator(game_dir))
        EXPECT_FALSE(entry.path().filename().string().starts_with("hs_err")) << entry.path();
}

TEST_F(GameProcess, StartFailuresUseTheLaunchersOwnTexts) {
    const std::string missing = (dir.path() / "no-java").string();
    auto not_started = spawn(missing);
    ASSERT_FALSE(not_started);
    EXPECT_EQ(not_started.error(),
              "Java-Start fehlgeschlagen (" + missing + "). Ist JDK 25 installiert bzw. der Pfad gesetzt?");

    // SetUp created only the original folder, so this one is missing and the log cannot be
    // created, although the script itself could run.
    game_dir = dir.path() / "no-such-folder";
    auto no_log = spawn(script("java", "exit 0"));
    ASSERT_FALSE(no_log);
    EXPECT_EQ(no_log.error(), "Konnte Log-Datei nicht anlegen: " + (game_dir / LAUNCH_LOG_NAME).string());
    EXPECT_TRUE(events().empty());
}

// The whole twelve-second window on a clock that moves only when slept on: a
// late failure is never noticed.
TEST_F(GameProcess, GameStillRunningAfterTheWindowIsReportedAsStarted) {
    FakePollClock time;
    // The script really sleeps 13 seconds, while the fake clock crosses the twelve-second window
    // in far less real time. The process is thus still running when the watch ends, and its exit
    // code 1 comes too late to matter.
    ASSERT_TRUE(spawn_game(script("java", "sleep 13; exit 1"), {}, "Main", {}, game_dir, channel.first, time.clock()));
    EXPECT_EQ(events(), std::vector<std::string>{"GameStarted"});
    ASSERT_FALSE(time.sleeps.empty());
    EXPECT_EQ(time.sleeps.front(), EXIT_POLL_INTERVAL);
    EXPECT_GT(time.now - std::chrono::steady_clock::time_point{}, EARLY_EXIT_WINDOW);
}

}  // namespace
