#pragma once
#include <filesystem>

// Unpacks the native libraries of a natives JAR flat into natives_dir: folders
// and "META-INF" members are skipped, every other member lands under the last
// component of its name ("/" and "\\" both separate), replacing a file of that
// name. Best effort: the first failure ends it silently, files written stay.
void extract_natives(const std::filesystem::path& jar, const std::filesystem::path& natives_dir);
