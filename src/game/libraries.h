#pragma once
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/host_platform.h"
#include "net/http_client.h"

// The ordered list of files that make up the game's classpath.
using ClasspathList = std::vector<std::filesystem::path>;

// "group:artifact:version[:classifier]" -> "group/path/artifact/version/artifact-version.jar";
// missing parts read as empty, the classifier plays no part.
std::string maven_path(std::string_view coordinates);

// Installs a "libraries" array (nullptr or any non-array gives an empty list):
// Mojang entries through "downloads"."artifact", Maven entries through "name"
// and "url". Natives of other systems are passed over; natives JARs of this one
// are unpacked into natives_dir. Entries whose path would leave libraries_dir
// are passed over like any malformed entry. A body is checked against the
// "sha1" its entry states (the artifact's, or the Maven entry's own). The files
// are fetched concurrently; a failed download ends the call with the first
// failure in list order.
std::expected<ClasspathList, std::string> install_libraries(HttpClient& client, const nlohmann::json* libraries,
                                                            const std::filesystem::path& libraries_dir,
                                                            const std::filesystem::path& natives_dir,
                                                            std::string_view os_name = HOST_OS_NAME);
