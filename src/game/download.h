#pragma once
#include <expected>
#include <filesystem>
#include <string>

#include "net/http_client.h"

// Brings one file into the game folder. Anything already at the destination
// counts as installed (no request, no check). Otherwise the body is written to
// "{name}.part" beside it and then moved over the final name, so a file under
// its final name is always complete.
std::expected<void, std::string> download_file(HttpClient& client, const std::string& url,
                                               const std::filesystem::path& destination);
