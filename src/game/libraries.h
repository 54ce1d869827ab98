#pragma once
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/download.h"
#include "game/host_platform.h"
class DownloadPool;

// The ordered list of files that make up the game's classpath.
using ClasspathList = std::vector<std::filesystem::path>;

// "group:artifact:version[:classifier]" -> "group/path/artifact/version/artifact-version.jar";
// missing parts read as empty, the classifier plays no part.
std::string maven_path(std::string_view coordinates);

// One file a "libraries" array asks for.
struct LibraryFile {
    Download download;
    bool natives_jar = false;  // unpacked into the natives folder once in place
};

// Reads a "libraries" array (nullptr or any non-array gives none) in list
// order: Mojang entries through "downloads"."artifact", Maven entries through
// "name" and "url". Entries the rules exclude and natives of other systems are
// passed over, and so are entries whose path would leave libraries_dir, like
// any malformed entry.
std::vector<LibraryFile> library_files(const nlohmann::json* libraries, const std::filesystem::path& libraries_dir,
                                       std::string_view os_name = HOST_OS_NAME);

// The downloads of library files, in the same order.
std::vector<std::optional<Download>> library_downloads(const std::vector<LibraryFile>& files);

// Installs library files (as library_files reads them) and unpacks the
// natives JARs among them into natives_dir. A body is checked against
// the "sha1" its entry states (the artifact's, or the Maven entry's own). The
// files are fetched concurrently; a failed download ends the call with the
// first failure in list order (a file that could not be created told to
// creation_failed first, as download_files does).
std::expected<ClasspathList, std::string> install_libraries(DownloadPool& pool, const std::vector<LibraryFile>& files,
                                                            const std::filesystem::path& natives_dir,
                                                            const CreationFailed& creation_failed = nullptr);
