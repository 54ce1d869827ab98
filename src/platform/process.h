#pragma once
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <system_error>
#include <vector>

// Starting programs. A program is a bare name (looked up on the search path) or
// a path; its arguments are a list, each element one argument of the new
// process, never passed through a shell. The child inherits standard input,
// standard output and error unless it is given files for them, and the
// environment; no other open file of the launcher.

// A file that a child writes its output into. Move-only; closed on destruction.
class OutputFile {
public:
    // Creates the file or truncates an existing one, for writing.
    static std::expected<OutputFile, std::error_code> create(const std::filesystem::path& path);
    // A second handle on the same open file (shared position).
    std::expected<OutputFile, std::error_code> duplicate() const;

    ~OutputFile();
    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&& other) noexcept;

    std::intptr_t native() const { return native_; }  // fd on Linux, HANDLE on Windows

private:
    explicit OutputFile(std::intptr_t native) : native_(native) {}
    std::intptr_t native_;
};

struct ProcessSpec {
    std::string program;
    std::vector<std::string> arguments;
    std::filesystem::path working_dir;
    const OutputFile* standard_output = nullptr;
    const OutputFile* standard_error = nullptr;
    // On Linux, where every local user can read a process's command line, the
    // arguments go to the program (a JVM) in an argument file instead: `@FILE`
    // in Java's syntax, readable only by the user, in a folder only the user
    // can enter, removed when the ChildProcess is released. Windows keeps the
    // command line: other users cannot read it there.
    bool arguments_in_private_file = false;
};

// Why a program could not be started: the OS's text, and its error (Windows'
// own number on Windows, errno on Linux) for the callers that explain a refusal.
struct StartFailure {
    std::string text;
    std::error_code error;
};

// A started child. Destroying it releases the child without waiting for it or
// ending it.
class ChildProcess {
public:
    ~ChildProcess();
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;

    // Without waiting: the exit code once the child has ended (on Linux a death
    // by signal N reads as 128 + N), nothing while it runs; the OS's text when
    // the question itself fails.
    std::expected<std::optional<std::int32_t>, std::string> exit_code();
    // For a child released while it may still be starting: its argument file
    // stays when it is released (a JVM reads it while it starts), and a later
    // start removes it once it is a minute old.
    void keep_argument_file();

private:
    friend std::expected<ChildProcess, StartFailure> start_process(const ProcessSpec& spec);
    explicit ChildProcess(std::intptr_t native) : native_(native) {}
    std::intptr_t native_;  // pid on Linux, process HANDLE on Windows
    std::optional<std::int32_t> ended_with_;
    std::filesystem::path argument_folder_;  // the private argument file's, removed on release
};

// Starts the program.
std::expected<ChildProcess, StartFailure> start_process(const ProcessSpec& spec);

struct CapturedOutput {
    std::string standard_output;
    std::string standard_error;
    std::int32_t exit_code = 0;
};

// Why a captured run has no output: the program could not be started or
// watched (with the OS's text), or it was ended because it outlived its time
// limit or a stop request came.
struct CaptureFailure {
    enum class Reason { Failed, TimeLimit, Stopped };
    Reason reason = Reason::Failed;
    std::string text;
    std::error_code error;  // with Failed, as StartFailure's
};

// Runs a short-lived program in the current folder, capturing both output
// streams, and waits for it to end, for at most time_limit. A program still
// running at the limit or at a stop request is ended at once with every
// process it started (a process group on Linux, a job object on Windows).
// Output a program left to its own children is not waited for once the
// program itself has ended, and those children keep running.
std::expected<CapturedOutput, CaptureFailure> run_captured(const std::string& program,
                                                           const std::vector<std::string>& arguments,
                                                           std::chrono::milliseconds time_limit,
                                                           std::stop_token stop = {});
