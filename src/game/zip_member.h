#pragma once
#include <zip.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

// An archive open for reading; the handle is closed without writing anything.
struct ZipDiscard {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ReadOnlyZip = std::unique_ptr<zip_t, ZipDiscard>;

// Opens the archive at `path` for reading; empty when it cannot be opened.
ReadOnlyZip open_zip_for_reading(const std::filesystem::path& path);

// Every byte of one member of an open archive; nothing when it cannot be read.
// libzip checks the member's CRC when the end is reached.
std::optional<std::string> read_zip_member(zip_t* archive, zip_uint64_t index);
