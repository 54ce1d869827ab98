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
    Keep,     // it counts as installed when its size is the stated one (see DownloadPool::files)
    Replace,  // it is fetched all the same, and stays as it is until its new copy is complete
};

// "Download fehlgeschlagen: {url} (HTTP {status})": a file's answer outside 200..299.
std::string refused_download_text(const std::string& url, long status);

// Told the system's error when a stage ends because a file or folder could not
// be created in the game folder, before the stage returns its error: a run
// explains a refusal with it (refusal_hints.h).
using CreationFailed = std::function<void(const std::error_code& error)>;

// How a batch reports and what it does with files already there (see DownloadPool::files).
struct BatchOptions {
    HandledInOrder handled = nullptr;
    WhenPresent when_present = WhenPresent::Keep;
    CreationFailed creation_failed = nullptr;
};
