#include "site_certificate.h"

#include <cstdlib>

// The tests' own certificate maker, so the benchmark's servers and the nginx
// test site present the same kind of certificate.
std::expected<void, std::string> make_site_certificate(const std::filesystem::path& folder) {
    const std::string command = "sh '" SITE_CERTIFICATE_SCRIPT "' '" + folder.string() + "'";
    if (std::system(command.c_str()) != 0) return std::unexpected("site_certificate.sh failed in " + folder.string());
    return {};
}
