#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/worker_threads.h"
#include "platform/credential_store.h"

// Closing the window while a worker waits on the credential store, whose
// Secret Service never answers (the test's own keyring daemon is stopped, as
// a keyring waiting on its unlock prompt holds the call): the process still
// ends with status 0 within the close limit.

namespace {

using std::chrono::steady_clock;

// The pid of the process that owns the Secret Service name on this session bus.
pid_t secret_service_pid() {
    std::unique_ptr<FILE, int (*)(FILE*)> reply(
        popen("dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "
              "org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.secrets 2>/dev/null",
              "r"),
        pclose);
    std::string text;
    char buffer[256];
    while (reply && std::fgets(buffer, sizeof buffer, reply.get()) != nullptr) text += buffer;
    const auto at = text.find("uint32 ");
    return at == std::string::npos ? -1 : static_cast<pid_t>(std::stol(text.substr(at + 7)));
}

// Stops the keyring daemon for the life of the object, then lets it go on.
class FrozenKeyring {
public:
    explicit FrozenKeyring(pid_t pid) : pid_(pid) { kill(pid_, SIGSTOP); }
    ~FrozenKeyring() { kill(pid_, SIGCONT); }

private:
    pid_t pid_;
};

// Where the child notes the moment its close began, as a steady-clock count
// (CLOCK_MONOTONIC, the same in every process), for the parent to read.
std::filesystem::path close_began_file(pid_t parent) {
    return std::filesystem::temp_directory_path() / ("korvane-close-began-" + std::to_string(parent));
}

TEST(CloseDeadline, WorkerWaitingOnACredentialStoreThatNeverAnswersEndsTheProcessWithStatus0) {
    // The child runs this test again up to the statement, so nothing before it
    // may call the credential store (the keyring is already stopped then).
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const pid_t keyring = secret_service_pid();
    ASSERT_GT(keyring, 0);
    FrozenKeyring frozen(keyring);
    const auto began_file = close_began_file(getpid());
    std::filesystem::remove(began_file);

    EXPECT_EXIT(
        {
            {
                WorkerThreads threads;
                threads.start([](std::stop_token) { delete_credential("KorvaneClient", "microsoft-refresh-token"); });
                std::ofstream(close_began_file(getppid())) << steady_clock::now().time_since_epoch().count();
            }
            std::fprintf(stderr, "the owner's end returned\n");
            std::exit(3);
        },
        testing::ExitedWithCode(0), "");
    // Only the close is timed: the child's own start (a second process, the
    // keyring lookup) comes before the moment it noted.
    steady_clock::rep began = 0;
    ASSERT_TRUE(std::ifstream(began_file) >> began) << "the child noted no start of its close";
    std::filesystem::remove(began_file);
    EXPECT_LT(steady_clock::now() - steady_clock::time_point(steady_clock::duration(began)),
              CLOSE_DEADLINE + std::chrono::seconds(1));
}

}  // namespace
