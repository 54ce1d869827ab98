#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_writer.h"
#include "platform/sha1.h"

// The file a streamed answer is written into, through a FileWriter: created
// only when the first bytes arrive, so an answer that is never accepted leaves
// nothing behind. The bytes are hashed with SHA-1 as they are written, so the
// body can be checked against a stated checksum without being read again.
class BodyFile {
public:
    explicit BodyFile(std::filesystem::path path) : writer_(std::move(path)) {}

    bool write(std::string_view bytes);
    // Creates the file if nothing was written yet, then closes it.
    bool finish();
    // The SHA-1 of every byte written, once finish() has succeeded.
    const std::optional<Sha1Digest>& sha1() const { return sha1_; }
    // Closes the file and removes it if this object created it.
    void discard() { writer_.discard(); }
    const std::string& error() const { return writer_.error(); }
    const std::error_code& cause() const { return writer_.cause(); }

private:
    FileWriter writer_;
    Sha1 hash_;
    std::optional<Sha1Digest> sha1_;
};
