#pragma once
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/sha1.h"

// The file a streamed answer is written into. It is created (or truncated)
// only when the first bytes arrive, or at the end for an empty body, so an
// answer that is never accepted leaves nothing behind. The bytes are hashed
// with SHA-1 as they are written, so the body can be checked against a stated
// checksum without being read again. Failures read as the file system's text.
class BodyFile {
public:
    explicit BodyFile(std::filesystem::path path) : path_(std::move(path)) {}
    ~BodyFile();
    BodyFile(const BodyFile&) = delete;
    BodyFile& operator=(const BodyFile&) = delete;

    bool write(std::string_view bytes);
    // Creates the file if nothing was written yet, then closes it.
    bool finish();
    // The SHA-1 of every byte written, once finish() has succeeded.
    const std::optional<Sha1Digest>& sha1() const { return sha1_; }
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
    Sha1 hash_;
    std::optional<Sha1Digest> sha1_;
};
