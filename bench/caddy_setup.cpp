#include <fstream>

#include "server_configs.h"

namespace fs = std::filesystem;

ServerSetup caddy_setup(const fs::path& folder, const fs::path& root, int port) {
    const std::string f = folder.string();
    // Debian's Caddyfile's file server on a TLS site of its own: no admin
    // endpoint and no redirect from port 80, which would clash with anything
    // else on the machine, and its data below folder.
    std::ofstream(folder / "Caddyfile") << "{\n\tadmin off\n\tauto_https disable_redirects\n}\n"
                                        << ":" << port << " {\n\tbind 127.0.0.1\n"
                                        << "\ttls " << f << "/cert.pem " << f << "/key.pem\n"
                                        << "\troot * " << root.string() << "\n\tfile_server\n"
                                        << "\tlog {\n\t\toutput file " << f << "/access.log\n\t\tformat json\n\t}\n}\n";
    ServerSetup setup;
    setup.command.arguments = {"/usr/bin/caddy", "run", "--config", f + "/Caddyfile", "--adapter", "caddyfile"};
    setup.command.environment = {"HOME=" + f, "XDG_DATA_HOME=" + f + "/data", "XDG_CONFIG_HOME=" + f + "/config"};
    setup.command.user = "caddy";
    setup.command.log_file = folder / "server.log";
    setup.access_log = folder / "access.log";
    return setup;
}
