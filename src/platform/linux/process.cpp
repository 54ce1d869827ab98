#include "platform/process.h"

#include "platform/child_process_native.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "core/os_error.h"

extern char** environ;

namespace {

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

// Owns posix_spawn attributes that put the child into a process group of its
// own, so it can be ended together with whatever it starts.
class OwnProcessGroup {
public:
    OwnProcessGroup() {
        posix_spawnattr_init(&attributes_);
        posix_spawnattr_setpgroup(&attributes_, 0);
        posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETPGROUP);
    }
    ~OwnProcessGroup() { posix_spawnattr_destroy(&attributes_); }
    OwnProcessGroup(const OwnProcessGroup&) = delete;
    OwnProcessGroup& operator=(const OwnProcessGroup&) = delete;

    const posix_spawnattr_t* get() const { return &attributes_; }

private:
    posix_spawnattr_t attributes_;
};

std::expected<pid_t, int> spawn(const std::string& program, const std::vector<std::string>& arguments,
                                const FileActions& actions, const posix_spawnattr_t* attributes = nullptr) {
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp searches PATH only for a name without "/".
    int error = posix_spawnp(&pid, program.c_str(), actions.get(), attributes, argv.data(), environ);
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

// Collects what a child writes into its two pipes, without ever letting one
// fill up and block the child. A pipe is left once it reaches its end.
class PipeReader {
public:
    PipeReader(const Pipe& out, const Pipe& err, CapturedOutput& captured)
        : fds_{pollfd{out.read_end, POLLIN, 0}, pollfd{err.read_end, POLLIN, 0}},
          sinks_{&captured.standard_output, &captured.standard_error} {}

    // Waits up to `wait` for output and takes what arrived; false when nothing did.
    bool read_ready(std::chrono::milliseconds wait) {
        if (poll(fds_.data(), fds_.size(), static_cast<int>(wait.count())) <= 0) return false;
        char buffer[8192];
        for (std::size_t i = 0; i < fds_.size(); ++i) {
            if (fds_[i].fd < 0 || fds_[i].revents == 0) continue;
            ssize_t n = read(fds_[i].fd, buffer, sizeof buffer);
            if (n > 0)
                sinks_[i]->append(buffer, static_cast<std::size_t>(n));
            else if (n == 0 || errno != EINTR)
                fds_[i].fd = -1;  // poll passes over negative descriptors
        }
        return true;
    }

private:
    std::array<pollfd, 2> fds_;
    std::array<std::string*, 2> sinks_;
};

// How often a captured run looks whether the child has ended, or was asked to stop.
constexpr std::chrono::milliseconds CAPTURE_POLL{20};

// One argument per line in Java's argument-file syntax: in double quotes, with
// backslash and double quote escaped, and the characters a line would end at
// written as Java's escapes, so every argument arrives exactly as given.
std::string argument_file_text(const std::vector<std::string>& arguments) {
    std::string text;
    for (const auto& argument : arguments) {
        text += '"';
        for (char c : argument) {
            switch (c) {
                case '\\': text += "\\\\"; break;
                case '"': text += "\\\""; break;
                case '\n': text += "\\n"; break;
                case '\r': text += "\\r"; break;
                case '\f': text += "\\f"; break;
                default: text += c;
            }
        }
        text += "\"\n";
    }
    return text;
}

// The user's runtime folder where the session has one (only the user can
// enter it, and it is emptied at logout), else the temporary folder.
std::filesystem::path private_folder_base() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code error;
    if (runtime != nullptr && std::filesystem::path(runtime).is_absolute() &&
        std::filesystem::is_directory(runtime, error))
        return runtime;
    return std::filesystem::temp_directory_path(error);
}

constexpr std::string_view ARGUMENT_FOLDER_PREFIX = "korvaneclient-arguments-";

// A game released while it started (a stop during the watch) keeps its
// argument file, since Java may not have read it yet; such a folder of this
// user is removed once it is a minute old, by the next start.
void remove_left_argument_folders(const std::filesystem::path& base) {
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(1);
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(base, error)) {
        struct stat status {};
        if (!entry.path().filename().string().starts_with(ARGUMENT_FOLDER_PREFIX) ||
            lstat(entry.path().c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != geteuid()) {
            continue;
        }
        std::error_code ignored;
        if (entry.last_write_time(ignored) < old) std::filesystem::remove_all(entry.path(), ignored);
    }
}

// Writes the argument file into a fresh folder of mode 0700 (mkdtemp) as a
// file of mode 0600; the folder, or errno.
std::expected<std::filesystem::path, int> write_argument_file(const std::vector<std::string>& arguments) {
    const std::filesystem::path base = private_folder_base();
    remove_left_argument_folders(base);
    std::string pattern = (base / (std::string(ARGUMENT_FOLDER_PREFIX) + "XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) return std::unexpected(errno);
    const std::filesystem::path folder = pattern;
    const std::string text = argument_file_text(arguments);
    int fd = open((folder / "arguments").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    bool written = fd >= 0;
    for (std::size_t at = 0; written && at < text.size();) {
        ssize_t n = write(fd, text.data() + at, text.size() - at);
        if (n < 0 && errno == EINTR) continue;
        written = n > 0;
        if (written) at += static_cast<std::size_t>(n);
    }
    const int error = errno;
    if (fd >= 0 && close(fd) != 0) written = false;
    if (!written) {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        return std::unexpected(error);
    }
    return folder;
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
// launcher exits, which costs one process-table entry per game started or link
// opened. A JVM reads its argument file while it starts, before its main class
// runs.
void release_child(std::intptr_t, const std::filesystem::path& argument_folder) {
    std::error_code ignored;
    if (!argument_folder.empty()) std::filesystem::remove_all(argument_folder, ignored);
}

std::expected<std::optional<std::int32_t>, std::string> poll_child_exit(std::intptr_t native) {
    int status = 0;
    pid_t result = waitpid(static_cast<pid_t>(native), &status, WNOHANG);
    if (result < 0) return std::unexpected(errno_text(errno));
    if (result == 0) return std::optional<std::int32_t>{};
    return exit_code_of(status);
}

std::expected<ChildProcess, StartFailure> start_process(const ProcessSpec& spec) {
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
    auto failure = [](int number) {
        const std::error_code error(number, std::generic_category());
        return std::unexpected(StartFailure{os_error_text(error), error});
    };
    std::filesystem::path argument_folder;
    std::vector<std::string> arguments;
    if (spec.arguments_in_private_file) {
        auto folder = write_argument_file(spec.arguments);
        if (!folder) return failure(folder.error());
        argument_folder = *folder;
        arguments.push_back("@" + (argument_folder / "arguments").string());
    }
    auto pid = spawn(program, spec.arguments_in_private_file ? arguments : spec.arguments, actions);
    if (!pid) {
        std::error_code ignored;
        if (!argument_folder.empty()) std::filesystem::remove_all(argument_folder, ignored);
        return failure(pid.error());
    }
    ChildProcess child(*pid);
    child.argument_folder_ = std::move(argument_folder);
    return child;
}

std::expected<CapturedOutput, CaptureFailure> run_captured(const std::string& program,
                                                           const std::vector<std::string>& arguments,
                                                           std::chrono::milliseconds time_limit,
                                                           std::stop_token stop) {
    const auto deadline = std::chrono::steady_clock::now() + time_limit;
    auto failed = [](int number) {
        const std::error_code error(number, std::generic_category());
        return std::unexpected(CaptureFailure{CaptureFailure::Reason::Failed, os_error_text(error), error});
    };
    Pipe out;
    Pipe err;
    int out_fds[2];
    int err_fds[2];
    if (pipe2(out_fds, O_CLOEXEC) != 0) return failed(errno);
    out.read_end = out_fds[0];
    out.write_end = out_fds[1];
    if (pipe2(err_fds, O_CLOEXEC) != 0) return failed(errno);
    err.read_end = err_fds[0];
    err.write_end = err_fds[1];

    FileActions actions;
    actions.redirect(out.write_end, 1);
    actions.redirect(err.write_end, 2);
    actions.close_others();
    OwnProcessGroup group;
    auto pid = spawn(program, arguments, actions, group.get());
    if (!pid) return failed(pid.error());
    // Our copies of the write ends must go, or the reads never see the end.
    close(out.write_end);
    out.write_end = -1;
    close(err.write_end);
    err.write_end = -1;

    CapturedOutput captured;
    PipeReader reader(out, err, captured);
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        reader.read_ready(std::clamp(left, std::chrono::milliseconds(0), CAPTURE_POLL));
        int status = 0;
        const pid_t ended = waitpid(*pid, &status, WNOHANG);
        if (ended == *pid) {
            // What the child wrote before it ended is in the pipes by now; a
            // process it left behind may keep them open, and is not waited for.
            while (std::chrono::steady_clock::now() < deadline && reader.read_ready(std::chrono::milliseconds(0))) {
            }
            captured.exit_code = exit_code_of(status);
            return captured;
        }
        if (ended < 0 && errno != EINTR) return failed(errno);
        const bool stopped = stop.stop_requested();
        if (stopped || std::chrono::steady_clock::now() >= deadline) {
            kill(-*pid, SIGKILL);
            while (waitpid(*pid, &status, 0) < 0 && errno == EINTR) {
            }
            return std::unexpected(CaptureFailure{
                stopped ? CaptureFailure::Reason::Stopped : CaptureFailure::Reason::TimeLimit, {}, {}});
        }
    }
}
