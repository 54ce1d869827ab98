#pragma once
#include <filesystem>

#include "child_run.h"

// The curl tool's own parallel fetch of every address in url_list into files
// in folder (curl --parallel --parallel-max 64), trusting ca_file: with HTTP/2
// as curl offers it over TLS (its streams wait for one connection and share
// it), or with http1 on HTTP/1.1 (one connection per transfer in flight).
// Not ok when a file did not arrive whole with status 200; lost counts those.
ChildRun curl_tool_fetch(const std::filesystem::path& url_list, const std::filesystem::path& folder,
                         const std::filesystem::path& ca_file, bool http1, std::size_t& lost);
