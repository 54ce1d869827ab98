/*
 * Parses a log of blank-separated fields into records and counts the connections among them. The
 * size returned through `end` can serve as the next `from`, to read on from there.
 */
#include "site_log.h"

#include <fstream>
#include <set>
#include <sstream>

std::vector<SiteRequest> read_site_log(const std::filesystem::path& log, std::uintmax_t from, std::uintmax_t* end) {
    std::ifstream lines(log);
    lines.seekg(static_cast<std::streamoff>(from));
    std::vector<SiteRequest> found;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        SiteRequest request;
        // The fields must come in this order; a line with one missing or unparsable is skipped
        // whole.
        if (fields >> request.connection >> request.connection_request >> request.protocol >> request.status >>
            request.body_bytes >> request.logged_at >> request.request_seconds >> request.connection_seconds >>
            request.tls >> request.path) {
            found.push_back(std::move(request));
        }
    }
    if (end != nullptr) {
        // With an error code a missing log does not throw; *end is then the largest uintmax_t.
        std::error_code error;
        *end = std::filesystem::file_size(log, error);
    }
    return found;
}

std::size_t distinct_connections(const std::vector<SiteRequest>& requests) {
    std::set<long> connections;
    for (const auto& request : requests) connections.insert(request.connection);
    return connections.size();
}
