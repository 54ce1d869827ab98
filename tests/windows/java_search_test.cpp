#include <gtest/gtest.h>

#include <filesystem>

#include "env_override.h"
#include "platform/executable_path.h"
#include "platform/process.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A bare "java" is looked for on PATH only: a java.exe beside the launcher
// (here the stand-in beside the test executable) or in the current folder is
// never started, as CreateProcessW's own search would.
TEST(JavaSearch, ABareNameIsFoundOnPathOnly) {
    const fs::path beside = executable_path()->parent_path();
    ASSERT_TRUE(fs::is_regular_file(beside / "java.exe"));
    const fs::path beside_report = beside / "java-stand-in-report.txt";
    fs::remove(beside_report);
    TempDir dir;
    const fs::path on_path = dir.path() / "jdk" / "bin";
    fs::create_directories(on_path);
    fs::copy_file(beside / "java.exe", on_path / "java.exe");
    fs::copy_file(beside / "java.exe", dir.path() / "java.exe");
    const fs::path current = fs::current_path();
    fs::current_path(dir.path());

    {
        EnvOverride path("PATH", ("relative\\bin;\"" + on_path.string() + "\"").c_str());
        auto ran = run_captured("java", {"as-game"}, 60s);
        ASSERT_TRUE(ran) << ran.error().text;
        EXPECT_EQ(ran->exit_code, 0);
        EXPECT_TRUE(fs::exists(on_path / "java-stand-in-report.txt"));
    }
    {
        EnvOverride path("PATH", (dir.path() / "empty").string().c_str());
        auto missing = run_captured("java", {"as-game"}, 60s);
        ASSERT_FALSE(missing);
        EXPECT_EQ(missing.error().error.value(), 2);  // ERROR_FILE_NOT_FOUND
    }
    fs::current_path(current);
    EXPECT_FALSE(fs::exists(beside_report));
    EXPECT_FALSE(fs::exists(dir.path() / "java-stand-in-report.txt"));
}

}  // namespace
