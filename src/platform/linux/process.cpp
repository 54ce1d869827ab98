#include "platform/process.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>

#include "core/os_error.h"

extern char** environ;

namespace {

std::string errno_text(int error) { return os_error_text(std::error_code(error, std::system_category())); }

// Owns posix_spawn file actions; every descriptor from 3 up is closed in the
// child, so sockets and files of the launcher never leak into it.
class FileActions {
public:
    FileActions() { posix_spawn_file_actions_init(&actions_); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;

    int redirect(int from, int to) { return posix_spawn_file_actions_adddup2(&actions_, from, to); }
    int close_others() { return posix_spawn_file_actions_addclosefrom_np(&actions_, 3); }
    int change_dir(const std::filesystem::path& dir) {
        return posix_spawn_file_actions_addchdir_np(&actions_, dir.c_str());
    }
    const posix_spawn_file_actions_t* get() const { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

std::expected<pid_t, int> spawn(const std::string& program, const std::vector<std::string>& arguments,
                                const FileActions& actions) {
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp searches PATH only for a name without "/".
    int error = posix_spawnp(&pid, program.c_str(), actions.get(), nullptr, argv.data(), environ);
    if (error != 0) return std::unexpected(error);
    return pid;
}

std::int32_t exit_code_of(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

struct Pipe {
    int read_end = -1;
    int write_end = -1;
    ~Pipe() {
        if (read_end >= 0) close(read_end);
        if (write_end >= 0) close(write_end);
    }
};

// Reads both pipes to their ends without letting either fill up and block the child.
void drain(Pipe& out, Pipe& err, std::string& out_text, std::string& err_text) {
    std::array<pollfd, 2> fds{pollfd{out.read_end, POLLIN, 0}, pollfd{err.read_end, POLLIN, 0}};
    std::array<std::string*, 2> sinks{&out_text, &err_text};
    int open_count = 2;
    char buffer[8192];
    while (open_count > 0) {
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                fds[i].fd = -1;
                --open_count;
            }
        }
    }
}

}  // namespace

std::expected<OutputFile, std::error_code> OutputFile::create(const std::filesystem::path& path) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return std::unexpected(std::error_code(errno, std::system_category()));
    return OutputFile(fd);
}

std::expected<OutputFile, std::error_code> OutputFile::duplicate() const {
    int fd = fcntl(static_cast<int>(native_), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return std::unexpected(std::error_code(errno, std::system_category()));
    return OutputFile(fd);
}

OutputFile::~OutputFile() {
    if (native_ >= 0) close(static_cast<int>(native_));
}

OutputFile::OutputFile(OutputFile&& other) noexcept : native_(other.native_) { other.native_ = -1; }

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
    if (this != &other) {
        if (native_ >= 0) close(static_cast<int>(native_));
        native_ = other.native_;
        other.native_ = -1;
    }
    return *this;
}

// The child is released, not reaped: it stays a zombie after its end until the
// launcher exits, which costs one process-table entry per game started.
ChildProcess::~ChildProcess() = default;

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : native_(other.native_), ended_with_(other.ended_with_) {
    other.native_ = -1;
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    native_ = other.native_;
    ended_with_ = other.ended_with_;
    other.native_ = -1;
    return *this;
}

std::expected<std::optional<std::int32_t>, std::string> ChildProcess::exit_code() {
    if (ended_with_) return ended_with_;
    int status = 0;
    pid_t result = waitpid(static_cast<pid_t>(native_), &status, WNOHANG);
    if (result < 0) return std::unexpected(errno_text(errno));
    if (result == 0) return std::optional<std::int32_t>{};
    ended_with_ = exit_code_of(status);
    return ended_with_;
}

std::expected<ChildProcess, std::string> start_process(const ProcessSpec& spec) {
    FileActions actions;
    if (spec.standard_output != nullptr) actions.redirect(static_cast<int>(spec.standard_output->native()), 1);
    if (spec.standard_error != nullptr) actions.redirect(static_cast<int>(spec.standard_error->native()), 2);
    actions.close_others();
    // A relative program path names a file from the launcher's folder, not from
    // the child's working folder, which is entered before the program is looked up.
    std::string program = spec.program;
    if (!spec.working_dir.empty()) {
        actions.change_dir(spec.working_dir);
        if (program.find('/') != std::string::npos) program = std::filesystem::absolute(program).string();
    }
    auto pid = spawn(program, spec.arguments, actions);
    if (!pid) return std::unexpected(errno_text(pid.error()));
    return ChildProcess(*pid);
}

std::expected<CapturedOutput, std::string> run_captured(const std::string& program,
                                                        const std::vector<std::string>& arguments) {
    Pipe out;
    Pipe err;
    int out_fds[2];
    int err_fds[2];
    if (pipe2(out_fds, O_CLOEXEC) != 0) return std::unexpected(errno_text(errno));
    out.read_end = out_fds[0];
    out.write_end = out_fds[1];
    if (pipe2(err_fds, O_CLOEXEC) != 0) return std::unexpected(errno_text(errno));
    err.read_end = err_fds[0];
    err.write_end = err_fds[1];

    FileActions actions;
    actions.redirect(out.write_end, 1);
    actions.redirect(err.write_end, 2);
    actions.close_others();
    auto pid = spawn(program, arguments, actions);
    if (!pid) return std::unexpected(errno_text(pid.error()));
    // Our copies of the write ends must go, or the reads never see the end.
    close(out.write_end);
    out.write_end = -1;
    close(err.write_end);
    err.write_end = -1;

    CapturedOutput captured;
    drain(out, err, captured.standard_output, captured.standard_error);
    int status = 0;
    while (waitpid(*pid, &status, 0) < 0) {
        if (errno != EINTR) return std::unexpected(errno_text(errno));
    }
    captured.exit_code = exit_code_of(status);
    return captured;
}
