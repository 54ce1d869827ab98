#pragma once
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

// The file a streamed answer is written into. It is created (or truncated)
// only when the first bytes arrive, or at the end for an empty body, so an
// answer that is never accepted leaves nothing behind. Failures read as the
// file system's text.
class BodyFile {
public:
    explicit BodyFile(std::filesystem::path path) : path_(std::move(path)) {}
    ~BodyFile();
    BodyFile(const BodyFile&) = delete;
    BodyFile& operator=(const BodyFile&) = delete;

    bool write(std::string_view bytes);
    // Creates the file if nothing was written yet, then closes it.
    bool finish();
    // Closes the file and removes it if this object created it.
    void discard();
    const std::string& error() const { return error_; }

private:
    bool open();
    void fail();

    std::filesystem::path path_;
    std::FILE* file_ = nullptr;
    bool created_ = false;
    std::string error_;
};
