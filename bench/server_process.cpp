#include "server_process.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "core/whole_file.h"
#include "loopback_socket.h"

namespace {

using Clock = std::chrono::steady_clock;

bool accepts_connections(int port) {
    const int fd = connect_loopback(port);
    if (fd >= 0) close(fd);
    return fd >= 0;
}

// In the forked child: the user's groups and ids, then the program.
[[noreturn]] void exec_as(const ServerCommand& command) {
    setpgid(0, 0);
    const int log = open(command.log_file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    dup2(log, STDOUT_FILENO);
    dup2(log, STDERR_FILENO);
    if (!command.user.empty()) {
        const passwd* user = getpwnam(command.user.c_str());
        if (user == nullptr || initgroups(user->pw_name, user->pw_gid) != 0 || setgid(user->pw_gid) != 0 ||
            setuid(user->pw_uid) != 0)
            _exit(126);
    }
    for (const auto& variable : command.environment) putenv(const_cast<char*>(variable.c_str()));
    std::vector<char*> argv;
    for (const auto& argument : command.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
}

}  // namespace

std::expected<ServerProcess, std::string> ServerProcess::start(const ServerCommand& command, int port) {
    const pid_t pid = fork();
    if (pid == 0) exec_as(command);
    if (pid < 0) return std::unexpected("fork failed");
    setpgid(pid, pid);  // also here, so the group exists before the stop below can name it
    ServerProcess server(pid);
    const auto log = [&] { return read_whole_file(command.log_file).value_or(std::string()); };
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline) {
        if (accepts_connections(port)) return server;
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            server.group_ = -pid;  // reaped: only the group's stragglers are left to end
            return std::unexpected(command.arguments[0] + " ended: " + log());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return std::unexpected(command.arguments[0] + " did not listen within 10 s: " + log());
}

// A polite stop first (every server here ends on SIGTERM after closing its
// connections), then SIGKILL for whatever of the group is left after 10 s.
ServerProcess::~ServerProcess() {
    if (group_ == -1) return;
    const bool reaped = group_ < 0;
    const pid_t group = reaped ? -group_ : group_;
    if (!reaped) {
        kill(-group, SIGTERM);
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (waitpid(group, nullptr, WNOHANG) == 0 && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(-group, SIGKILL);
    if (!reaped) waitpid(group, nullptr, 0);
}

int unused_loopback_port() {
    int port = 0;
    close(listen_loopback(port));
    return port;
}
