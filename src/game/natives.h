#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/poll_clock.h"

// Unpacks the native libraries of a natives JAR flat into natives_dir: folders
// and "META-INF" members are skipped, every other member lands under the last
// component of its name ("/" and "\\" both separate), replacing a file of that
// name the way every installed file is placed (place_file, installed_file.h),
// which waits on the clock while a virus scanner holds it. Best effort: the
// first failure ends it silently, files written stay.
void extract_natives(const std::filesystem::path& jar, const std::filesystem::path& natives_dir,
                     const PollClock& clock = steady_poll_clock());

// The file name a natives JAR member is unpacked under: the last component of
// its name; nothing for a folder, a "META-INF" member or a name whose last
// component is empty, "." or "..", or holds a ":" (on Windows a drive name,
// which would lead out of the natives folder, or a stream name).
std::optional<std::string> native_file_name(std::string_view member_name);
