/*
 * Reads a folder tree into a map from relative path to bytes, so two trees compare with ==; an
 * unreadable file gets a marker text.
 */
#include "folder_files.h"

#include "core/whole_file.h"

std::map<std::filesystem::path, std::string> folder_files(const std::filesystem::path& folder) {
    std::map<std::filesystem::path, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files[entry.path().lexically_relative(folder)] = read_whole_file(entry.path()).value_or("(unreadable)");
        }
    }
    return files;
}
