#pragma once
#include <sys/types.h>

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

// A web server program run in the foreground by the benchmark, in a process
// group of its own, so that stopping it also ends every worker it forked.
// Its standard output and error go to log_file.
struct ServerCommand {
    std::vector<std::string> arguments;            // arguments[0] is the program's path
    std::vector<std::string> environment;          // NAME=VALUE, added to this process's
    std::string user;                              // runs as this user (empty: as the caller)
    std::filesystem::path log_file;
};

class ServerProcess {
public:
    // Starts the command and waits until 127.0.0.1:port takes connections;
    // fails with the server's own log when it ends or does not listen in 10 s.
    static std::expected<ServerProcess, std::string> start(const ServerCommand& command, int port);
    ServerProcess(ServerProcess&& other) noexcept : group_(other.group_) { other.group_ = -1; }
    ServerProcess& operator=(ServerProcess&&) = delete;
    ~ServerProcess();

private:
    explicit ServerProcess(pid_t group) : group_(group) {}
    pid_t group_ = -1;
};

// A port on 127.0.0.1 that the kernel has just handed out and nobody holds.
int unused_loopback_port();
