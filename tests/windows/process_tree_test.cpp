#include <gtest/gtest.h>

#include <windows.h>

#include <stop_token>
#include <string>
#include <thread>

#include "core/whole_file.h"
#include "eventually.h"
#include "hang_guard.h"
#include "platform/executable_path.h"
#include "platform/process.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

// A program that started a helper of its own and hangs: a stop ends both,
// as a process group's end does on Linux.
TEST(RunCapturedUnderWine, StopEndsTheProgramWithTheHelperItStarted) {
    TempDir dir;
    const fs::path pid_file = dir.path() / "helper.pid";
    const fs::path stand_in = executable_path().value().parent_path() / "tree-stand-in.exe";
    std::stop_source stop;
    std::expected<CapturedOutput, CaptureFailure> captured;
    std::thread run([&] { captured = run_captured(stand_in.string(), {pid_file.string()}, HANG_GUARD, stop.get_token()); });

    std::string pid;
    const bool started = eventually([&] {
        pid = read_whole_file(pid_file).value_or("");
        return !pid.empty();
    });
    // Held open, so the id cannot name another process once the helper is gone.
    const HANDLE helper = started ? OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, std::stoul(pid)) : nullptr;
    stop.request_stop();
    run.join();

    ASSERT_TRUE(started) << "the stand-in never named its helper";
    ASSERT_NE(helper, nullptr);
    ASSERT_FALSE(captured);
    EXPECT_EQ(captured.error().reason, CaptureFailure::Reason::Stopped);
    const auto guard_ms = static_cast<DWORD>(std::chrono::milliseconds(HANG_GUARD).count());
    EXPECT_EQ(WaitForSingleObject(helper, guard_ms), WAIT_OBJECT_0) << "the helper outlived the stop";
    TerminateProcess(helper, 1);
    CloseHandle(helper);
}

}  // namespace
