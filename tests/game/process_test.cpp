#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <thread>

#include "env_override.h"
#include "eventually.h"
#include "live_process.h"
#include "platform/process.h"
#include "shell_script.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr std::chrono::seconds LIMIT{10};

std::int32_t wait_for_exit(ChildProcess& child) {
    for (;;) {
        auto code = child.exit_code();
        if (!code) ADD_FAILURE() << code.error();
        if (!code || *code) return code ? **code : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

TEST(RunCaptured, PassesEachArgumentUnchangedWithoutAShell) {
    auto output = run_captured("printf", {"%s|", "a b", "", "$(id)", "\"q\" \\", "*"}, LIMIT);
    ASSERT_TRUE(output) << output.error().text;
    EXPECT_EQ(output->standard_output, "a b||$(id)|\"q\" \\|*|");
    EXPECT_EQ(output->exit_code, 0);
}

TEST(RunCaptured, KeepsTheStreamsApartAndReportsTheExitCode) {
    auto output = run_captured("/bin/sh", {"-c", "echo out; echo err >&2; exit 7"}, LIMIT);
    ASSERT_TRUE(output) << output.error().text;
    EXPECT_EQ(output->standard_output, "out\n");
    EXPECT_EQ(output->standard_error, "err\n");
    EXPECT_EQ(output->exit_code, 7);
    // The system's error comes along with its text, for the hints that explain a refusal.
    auto missing = run_captured("korvane-no-such-program", {}, LIMIT);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().error, std::errc::no_such_file_or_directory) << missing.error().text;
}

TEST(RunCaptured, ChildSeesOnlyTheStandardStreams) {
    TempDir dir;
    std::ofstream(dir.path() / "open").close();
    // stdio opens without close-on-exec: a descriptor the child must not inherit.
    std::FILE* leaky = std::fopen((dir.path() / "open").c_str(), "r");
    ASSERT_NE(leaky, nullptr);
    auto output = run_captured("/bin/sh", {"-c", "ls /proc/$$/fd"}, LIMIT);
    std::fclose(leaky);
    ASSERT_TRUE(output) << output.error().text;
    EXPECT_EQ(output->standard_output, "0\n1\n2\n");
}

TEST(RunCaptured, OutputLeftOpenByAChildIsNotWaitedFor) {
    // The program ends at once; the process it leaves behind holds its output open.
    auto output = run_captured("/bin/sh", {"-c", "echo banner; sleep 60 & echo $!"}, LIMIT);
    ASSERT_TRUE(output) << output.error().text;
    EXPECT_EQ(output->exit_code, 0);
    const auto lines = output->standard_output;
    ASSERT_TRUE(lines.starts_with("banner\n")) << lines;
    const int left_behind = std::stoi(lines.substr(lines.find('\n') + 1));
    EXPECT_TRUE(process_alive(left_behind));
    kill(left_behind, SIGKILL);
}

TEST(RunCaptured, ProgramPastItsTimeLimitIsEndedWithWhatItStarted) {
    TempDir dir;
    const fs::path pids = dir.path() / "pids";
    auto output = run_captured("/bin/sh", {"-c", "sleep 60 & echo $! > '" + pids.string() + "'; echo $$ >> '" +
                                                     pids.string() + "'; wait"},
                               std::chrono::seconds(3));  // ample for sh to start the sleep and note both pids
    ASSERT_FALSE(output);
    EXPECT_EQ(output.error().reason, CaptureFailure::Reason::TimeLimit);
    std::ifstream started(pids);
    int count = 0;
    for (int pid; started >> pid; ++count) {
        // The background sleep is reaped by whoever adopted it, which may take a moment.
        EXPECT_TRUE(eventually([pid] { return !process_alive(pid); })) << pid;
    }
    EXPECT_EQ(count, 2);
}

TEST(StartProcess, WritesBothStreamsIntoTheFileFromTheWorkingFolder) {
    TempDir dir;
    auto out = OutputFile::create(dir.path() / "log");
    ASSERT_TRUE(out);
    auto err = out->duplicate();
    ASSERT_TRUE(err);
    auto child = start_process({"sh", {"-c", "pwd; echo err >&2; exit 5"}, dir.path(), &*out, &*err});
    ASSERT_TRUE(child) << child.error().text;
    EXPECT_EQ(wait_for_exit(*child), 5);
    EXPECT_EQ(*child->exit_code(), 5);  // asking again after the end gives the same answer
    std::ifstream in(dir.path() / "log");
    std::string log(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(log, dir.path().string() + "\nerr\n");
}

#ifndef _WIN32
// A child released while it may still be starting keeps its argument file,
// which the next start removes once it is a minute old; a younger one stays.
TEST(StartProcess, AKeptArgumentFileIsRemovedByALaterStartOnceItIsAMinuteOld) {
    TempDir runtime;
    EnvOverride runtime_dir("XDG_RUNTIME_DIR", runtime.path().string().c_str());
    const auto argument_folders = [&] {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(runtime.path())) found.push_back(entry.path());
        return found;
    };
    const auto start_kept = [&] {
        ProcessSpec spec{"sh", {"-c", "exit 0"}, runtime.path()};
        spec.arguments_in_private_file = true;
        auto child = start_process(spec);
        ASSERT_TRUE(child) << child.error().text;
        child->keep_argument_file();
    };
    start_kept();
    const auto first = argument_folders();
    ASSERT_EQ(first.size(), 1u);
    fs::last_write_time(first.front(), fs::file_time_type::clock::now() - std::chrono::minutes(2));
    start_kept();  // removes the old one and keeps its own
    start_kept();  // keeps the one a moment old
    const auto later = argument_folders();
    EXPECT_EQ(later.size(), 2u);
    EXPECT_EQ(std::ranges::find(later, first.front()), later.end());
}
#endif

TEST(StartProcess, RelativeProgramPathIsTakenFromTheLaunchersFolder) {
    TempDir dir;
    // Deeper than the test's own folder, so the relative path cannot reach the
    // script from there by climbing to the root.
    fs::path elsewhere = dir.path() / "1/2/3/4/5/6/7/8/9/10/11/12";
    fs::create_directories(elsewhere);
    fs::path program = fs::relative(write_shell_script(dir.path(), "tool", "exit 4"), fs::current_path());
    ASSERT_NE(program.string().find('/'), std::string::npos);
    auto child = start_process({program.string(), {}, elsewhere, nullptr, nullptr});
    ASSERT_TRUE(child) << child.error().text;
    EXPECT_EQ(wait_for_exit(*child), 4);
}

TEST(StartProcess, DeathBySignalReadsAs128PlusTheSignal) {
    auto child = start_process({"sh", {"-c", "kill -9 $$"}, {}, nullptr, nullptr});
    ASSERT_TRUE(child) << child.error().text;
    EXPECT_EQ(wait_for_exit(*child), 137);
    auto missing = start_process({"/no/such/program", {}, {}, nullptr, nullptr});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().error, std::errc::no_such_file_or_directory) << missing.error().text;
    EXPECT_FALSE(start_process({"sh", {}, "/no/such/folder", nullptr, nullptr}));
}

}  // namespace
