#include "site_certificate.h"

#include <cstdlib>

#include "core/whole_file.h"

std::expected<void, std::string> make_site_certificate(const std::filesystem::path& folder) {
    const std::string f = folder.string();
    const std::string commands =
        "cd '" + f + "' && printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\\n' >san.ext"
        " && openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=Korvane-Bench-CA -keyout ca-key.pem -out ca.pem"
        " && openssl req -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -keyout key.pem -out server.csr"
        " && openssl x509 -req -in server.csr -CA ca.pem -CAkey ca-key.pem -CAcreateserial -days 1 -extfile san.ext"
        " -out cert.pem";
    if (std::system(("(" + commands + ") >'" + f + "/openssl.log' 2>&1").c_str()) != 0)
        return std::unexpected("openssl: " + read_whole_file(folder / "openssl.log").value_or(""));
    return {};
}
