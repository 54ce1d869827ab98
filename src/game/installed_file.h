#pragma once
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/poll_clock.h"

// How a file reaches its final name in the game folder: written whole as
// "{name}.part" beside it, then moved over it with replace_file (file_replace.h),
// so a file under its final name is always complete.

// The temporary name beside a destination; "download.part" for a destination
// without a file name.
std::filesystem::path part_path(const std::filesystem::path& destination);

// Puts the content under destination that way. A file that already holds
// exactly these bytes is left as it is: a running game keeps its natives and
// mods open, and waiting for it to let them go would be in vain. On failure
// (the system's text, or replace_file's) the ".part" may stay behind.
std::expected<void, std::string> place_file(const std::filesystem::path& destination, std::string_view content,
                                            const PollClock& clock);
