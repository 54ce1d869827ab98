#pragma once
#include <cstdio>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

// The one way the program writes a file. The file is created (or truncated)
// only when the first bytes arrive, or at finish() for an empty file, so a
// writer that never gets bytes leaves nothing behind. Failures read as the
// file system's text, and the error behind it is kept as well.
class FileWriter {
public:
    explicit FileWriter(std::filesystem::path path) : path_(std::move(path)) {}
    ~FileWriter();
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    bool write(std::string_view bytes);
    // Creates the file if nothing was written yet, then closes it.
    bool finish();
    // Closes the file and removes it if this writer created it.
    void discard();
    const std::string& error() const { return error_; }
    const std::error_code& cause() const { return cause_; }
    const std::filesystem::path& path() const { return path_; }

private:
    bool open();
    void fail();

    std::filesystem::path path_;
    std::FILE* file_ = nullptr;
    bool created_ = false;
    std::string error_;
    std::error_code cause_;
};

// Writes the whole content into the file (created or truncated). A failed
// write removes what it created.
std::expected<void, std::string> write_whole_file(const std::filesystem::path& path, std::string_view content);
