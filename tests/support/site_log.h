#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// One answered request, as the test site's nginx logged it (https_site.sh).
struct SiteRequest {
    long connection = 0;           // nginx's serial number of the connection
    long connection_request = 0;   // the how-manieth request on it
    std::string protocol;          // "HTTP/2.0", "HTTP/1.1"
    int status = 0;
    long long body_bytes = 0;
    double logged_at = 0;           // when it was logged: seconds since the epoch, to the millisecond
    double request_seconds = 0;     // from reading its first bytes to the log line
    double connection_seconds = 0;  // its connection's age at the log line
    std::string tls;                // "TLSv1.3", "TLSv1.2"; "-" on the plain port
    std::string path;
};

// Every request logged from byte `from` of the log on; `end` gets the log's size.
std::vector<SiteRequest> read_site_log(const std::filesystem::path& log, std::uintmax_t from,
                                       std::uintmax_t* end = nullptr);

// Distinct connections among the requests.
std::size_t distinct_connections(const std::vector<SiteRequest>& requests);
