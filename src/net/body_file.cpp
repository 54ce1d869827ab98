#include "net/body_file.h"

#include <cerrno>
#include <system_error>

#include "core/os_error.h"
#include "platform/stdio_file.h"

BodyFile::~BodyFile() {
    if (file_ != nullptr) std::fclose(file_);
}

void BodyFile::fail() { error_ = errno_text(errno); }

// C stdio rather than streams: it reports why an open or a write failed through errno.
bool BodyFile::open() {
    file_ = create_stdio_file(path_);
    if (file_ == nullptr) {
        fail();
        return false;
    }
    created_ = true;
    return true;
}

bool BodyFile::write(std::string_view bytes) {
    if (file_ == nullptr && (created_ || !open())) return false;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
        fail();
        return false;
    }
    hash_.update(bytes);
    return true;
}

bool BodyFile::finish() {
    if (file_ == nullptr && (created_ || !open())) return false;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!closed) {
        fail();
        return false;
    }
    sha1_ = hash_.finish();
    return true;
}

void BodyFile::discard() {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
    if (!created_) return;
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
    created_ = false;
}
