// First: the fake server needs winsock2.h before windows.h.
#include "stand_in_run.h"

#include <windows.h>

#include <chrono>
#include <thread>

#include "core/whole_file.h"
#include "fake_poll_clock.h"
#include "held_file.h"
#include "platform/file_replace.h"
#include "platform/file_writer.h"
#include "platform/folder_lock.h"
#include "platform/path_text.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

std::string held_text(const fs::path& file) {
    return "Die Datei " + path_text(file) +
           " wird von einem anderen Programm benutzt (meist von einem Virenscanner) und konnte nicht ersetzt "
           "werden. Bitte einen Moment warten und erneut starten.";
}

bool read_only(const fs::path& file) {
    const DWORD attributes = GetFileAttributesW(file.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

void make_read_only(const fs::path& file) { SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY); }

// Asks every few milliseconds until the condition holds; the minute only
// guards against a hang.
template <class Condition>
bool within_a_minute(Condition condition) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class ReplaceUnderWine : public testing::Test {
protected:
    ReplaceUnderWine() {
        EXPECT_TRUE(write_whole_file(part, "new"));
        EXPECT_TRUE(write_whole_file(target, "old"));
    }
    TempDir dir;
    const fs::path part = dir.path() / "26.1.jar.part";
    const fs::path target = dir.path() / "26.1.jar";
};

// Held target: MoveFileExW fails with 5; held source: with 32.
TEST_F(ReplaceUnderWine, FileHeldToTheEndIsTriedForTheWholePatienceAndKeepsBothFiles) {
    for (const fs::path& held : {target, part}) {
        SCOPED_TRACE(path_text(held));
        FakePollClock clock;
        HeldFile holder(held);
        ASSERT_TRUE(holder.held());
        const auto replaced = replace_file(part, target, clock.clock());
        ASSERT_FALSE(replaced);
        EXPECT_EQ(replaced.error(), held_text(target));
        EXPECT_EQ(clock.now.time_since_epoch(), REPLACE_PATIENCE);
        ASSERT_TRUE(holder.release());
        EXPECT_EQ(read_whole_file(part), "new");
        EXPECT_EQ(read_whole_file(target), "old");
    }
}

// Windows refuses to move a file over a read-only one; Wine does not, so the
// attribute itself is looked at, on the first wait for the held file.
TEST_F(ReplaceUnderWine, ReadOnlyTargetIsMadeWritableAndReplacedOnceLetGo) {
    make_read_only(target);
    HeldFile holder(target);
    ASSERT_TRUE(holder.held());
    int waits = 0;
    bool writable_at_first_wait = false;
    const PollClock releasing_clock{[] { return std::chrono::steady_clock::now(); },
                                    [&](std::chrono::milliseconds) {
                                        if (++waits > 1) return;
                                        writable_at_first_wait = !read_only(target);
                                        EXPECT_TRUE(holder.release());
                                    },
                                    {}};
    ASSERT_TRUE(replace_file(part, target, releasing_clock));
    EXPECT_EQ(waits, 1);
    EXPECT_TRUE(writable_at_first_wait);
    EXPECT_EQ(read_whole_file(target), "new");
    EXPECT_FALSE(fs::exists(part));
}

// A whole run whose client JAR is there with a wrong size, so it is fetched
// again and moved over the old one, which a scanner holds.
class InstallOverHeldFile : public StandInRun {
protected:
    InstallOverHeldFile() {
        fs::create_directories(client_jar.parent_path());
        EXPECT_TRUE(write_whole_file(client_jar, "old"));
    }
    const fs::path client_jar = game_dir / "versions" / "26.1" / "26.1.jar";
    const fs::path client_part = game_dir / "versions" / "26.1" / "26.1.jar.part";
};

TEST_F(InstallOverHeldFile, FileHeldThroughoutEndsTheRunWithTheHeldTextAndKeepsThePart) {
    HeldFile holder(client_jar);
    ASSERT_TRUE(holder.held());
    const Lines events = run(stand_in_settings(), game_dir);
    ASSERT_TRUE(holder.release());
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(Lines(events.end() - 3, events.end()),
              (Lines{"Status: Client-JAR laden …", "Error: " + held_text(client_jar), "Finished"}));
    EXPECT_EQ(read_whole_file(client_jar), "old");
    EXPECT_TRUE(fs::is_regular_file(client_part));
}

TEST_F(InstallOverHeldFile, FileLetGoDuringTheRetriesIsReplacedAndTheGameStarts) {
    HeldFile holder(client_jar);
    ASSERT_TRUE(holder.held());
    make_read_only(client_jar);
    Lines events;
    std::thread run_thread([&] { events = run(stand_in_settings(), game_dir); });
    // Every try clears the read-only attribute before it moves. Set again after
    // one try and then cleared by a later one, it shows that a try has failed
    // on the held file, so the release comes during the retries.
    const bool tried = within_a_minute([&] { return !read_only(client_jar); });
    make_read_only(client_jar);
    const bool tried_again = tried && within_a_minute([&] { return !read_only(client_jar); });
    EXPECT_TRUE(holder.release());
    run_thread.join();
    EXPECT_TRUE(tried_again) << "the run never tried the held file twice";
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(Lines(events.end() - 2, events.end()), (Lines{"GameStarted", "Finished"}));
    EXPECT_NE(read_whole_file(client_jar).value_or("old"), "old");
    EXPECT_FALSE(fs::exists(client_part));
}

// Another launcher installing into the folder, in another process, holds its
// lock file: the run ends before anything is fetched.
class FolderInUse : public StandInRun {};

TEST_F(FolderInUse, AnotherLauncherInstallingIntoTheFolderEndsTheRunBeforeAnyRequest) {
    fs::create_directories(game_dir);
    ASSERT_TRUE(write_whole_file(game_dir / FOLDER_LOCK_FILE, ""));
    HeldFile other_launcher(game_dir / FOLDER_LOCK_FILE);
    ASSERT_TRUE(other_launcher.held());
    const Lines events = run(stand_in_settings(), game_dir);
    ASSERT_TRUE(other_launcher.release());
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(Lines(events.end() - 2, events.end()),
              (Lines{"Error: Ein anderer Launcher installiert gerade in diesen Spielordner: " + path_text(game_dir) +
                         ". Bitte warten, bis er fertig ist, und dann erneut starten.",
                     "Finished"}));
    EXPECT_TRUE(services.requested_paths().empty());
}

}  // namespace
