#pragma once
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "net/http_client.h"

// One file to bring into the game folder, with the SHA-1 its document states
// for it (40 lower-case hex digits) and its size in bytes, if any.
struct Download {
    std::string url;
    std::filesystem::path destination;
    std::optional<std::string> sha1 = std::nullopt;
    std::optional<std::uintmax_t> size = std::nullopt;
};

// A size as a document states it: a whole number of bytes, not negative.
std::optional<std::uintmax_t> stated_size(const nlohmann::json* value);

// A SHA-1 as a document states it, in lower case; a text that is not 40 hex
// digits (in either case) states none.
std::optional<std::string> stated_sha1(const std::optional<std::string>& text);

// Called with each index of a batch, in order, once it and every entry before
// it have been handled (fetched, found present or passed over).
using HandledInOrder = std::function<void(std::size_t index)>;

// What a batch does with a file already at a destination.
enum class WhenPresent {
    Keep,     // it counts as installed when its size is the stated one (see download_files)
    Replace,  // it is fetched all the same, and stays as it is until its new copy is complete
};

// "Download fehlgeschlagen: {url} (HTTP {status})": a file's answer outside 200..299.
std::string refused_download_text(const std::string& url, long status);

// Told the system's error when a stage ends because a file or folder could not
// be created in the game folder, before the stage returns its error: a run
// explains a refusal with it (refusal_hints.h).
using CreationFailed = std::function<void(const std::error_code& error)>;

// How a batch reports and what it does with files already there (see download_files).
struct BatchOptions {
    HandledInOrder handled = nullptr;
    WhenPresent when_present = WhenPresent::Keep;
    CreationFailed creation_failed = nullptr;
};

// Brings a list of files into the game folder, fetching them concurrently on
// the client (at most max_in_flight() at once; a run's stages share one
// DownloadPool, download_pool.h, which does this for each of their lists).
// Before anything is fetched, every address is checked: one that is not a web
// address (web_address.h) fails the batch with its error and nothing is
// written. With WhenPresent::Keep a file already at a destination counts as
// installed when its size is the stated one (found by its size alone, nothing
// is read); with no stated size anything there counts. With
// WhenPresent::Replace every entry is fetched. A destination named twice is
// fetched once. A body streams into "{name}.part" beside its destination and
// is then moved over the final name (replace_file, which waits out a virus
// scanner holding the file, on the client's stop request), so a file under its
// final name is always complete. A body whose SHA-1 differs from the stated
// one never gets its final name: its ".part" is removed and the entry fails
// with "Download fehlgeschlagen: {url} (Prüfsumme stimmt nicht)". Empty
// entries are passed over but still counted.
// After a failure no new transfer of the list starts and those after it are
// abandoned; the error is that of the first failing entry in list order, as if
// the files had been fetched one after another. When that entry's folder or
// ".part" could not be created, creation_failed is told why first.
std::expected<void, std::string> download_files(HttpClient& client, const std::vector<std::optional<Download>>& downloads,
                                                const BatchOptions& options = {});
