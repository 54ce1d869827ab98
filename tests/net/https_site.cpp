#include "https_site.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "command_output.h"
#include "tcp_table.h"

namespace fs = std::filesystem;

namespace {

const char* dates_option(CertificateDates dates) {
    switch (dates) {
    case CertificateDates::Expired: return "expired";
    case CertificateDates::NotYetValid: return "not-yet-valid";
    case CertificateDates::Current: break;
    }
    return "current";
}

// The site script's command line: start or stop, the folder, the options.
std::string site_command(const char* verb, const fs::path& folder, const std::string& options = {}) {
    return std::string("sh '" KORVANE_HTTPS_SITE_SCRIPT "' ") + verb + " '" + folder.string() + "'" + options;
}

int read_port(const fs::path& file) {
    int port = 0;
    std::ifstream(file) >> port;
    return port;
}

}  // namespace

std::expected<std::unique_ptr<HttpsSite>, std::string> HttpsSite::start(const fs::path& root,
                                                                        const ConnectionLimits& limits,
                                                                        CertificateDates dates) {
    std::unique_ptr<HttpsSite> site(new HttpsSite());
    const std::string options = " --root '" + root.string() + "' --requests " +
                                  std::to_string(limits.requests) + " --idle " + limits.idle + " --dates " +
                                  dates_option(dates);
    // The script's words on failure go to standard output, the only stream read.
    const std::string said = command_output(site_command("start", site->folder(), options) + " 2>&1");
    site->port_ = read_port(site->folder() / "port");
    site->plain_port_ = read_port(site->folder() / "plain_port");
    if (site->port_ <= 0 || site->plain_port_ <= 0) return std::unexpected("https_site.sh: " + said);
    return site;
}

// The folder goes after the server, with the member.
HttpsSite::~HttpsSite() { std::system(site_command("stop", folder()).c_str()); }

std::vector<HttpsSite::Request> HttpsSite::requests(std::uintmax_t from, std::uintmax_t* end) const {
    return read_site_log(folder() / "access.log", from, end);
}

std::vector<int> HttpsSite::open_connection_ports() const {
    // The server's side of a connection has the site's port as its own.
    std::vector<int> ports;
    for (const TcpSocket& socket : tcp_sockets()) {
        if (socket.local_port == port_ && socket.state == TCP_STATE_ESTABLISHED) ports.push_back(socket.remote_port);
    }
    std::ranges::sort(ports);
    return ports;
}
