#include <fstream>
#include <sstream>

#include "server_configs.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* DEBIAN_ROOT = "/etc/apache2";

// Debian's apache2.conf without the two lines that bring its own ports and
// sites (port 80 and /var/www): everything else, its limits among them
// (KeepAlive On, MaxKeepAliveRequests 100, KeepAliveTimeout 5), stays.
std::string debian_main_config() {
    std::ifstream in(fs::path(DEBIAN_ROOT) / "apache2.conf");
    std::string kept;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("Include ports.conf") || line.starts_with("IncludeOptional sites-enabled/")) continue;
        kept += line + '\n';
    }
    return kept;
}

}  // namespace

ServerSetup apache_setup(const fs::path& folder, const fs::path& root, int port, bool with_http2) {
    const std::string f = folder.string(), r = root.string(), listen = "127.0.0.1:" + std::to_string(port);
    for (const char* sub : {"run", "lock", "log"}) fs::create_directories(folder / sub);
    std::ostringstream conf;
    conf << debian_main_config()
         // What a2enmod ssl (and http2) would link into mods-enabled.
         << "Include mods-available/socache_shmcb.load\n"
         << "Include mods-available/ssl.load\nInclude mods-available/ssl.conf\n";
    if (with_http2) conf << "Include mods-available/http2.load\nInclude mods-available/http2.conf\n";
    // %{remote}p: the client's port, one per connection; %k: the how-manieth
    // request after the first on it.
    conf << "LogFormat \"%{remote}p %k %H %>s %B %U\" korvane\n"
         << "ServerName localhost\nListen " << listen << "\n"
         << "<VirtualHost " << listen << ">\n"
         << "  SSLEngine on\n  SSLCertificateFile " << f << "/cert.pem\n  SSLCertificateKeyFile " << f << "/key.pem\n"
         << "  DocumentRoot " << r << "\n  <Directory " << r << ">\n    Require all granted\n  </Directory>\n"
         << "  CustomLog " << f << "/access.log korvane\n</VirtualHost>\n";
    std::ofstream(folder / "apache2.conf") << conf.str();
    ServerSetup setup;
    // The variables Debian's envvars file would give apache2ctl, pointing into
    // folder; the workers run as Debian's www-data.
    setup.command.arguments = {"/usr/sbin/apache2", "-d", DEBIAN_ROOT, "-f", f + "/apache2.conf", "-DFOREGROUND"};
    setup.command.environment = {"APACHE_RUN_USER=www-data", "APACHE_RUN_GROUP=www-data",
                                 "APACHE_PID_FILE=" + f + "/run/apache2.pid", "APACHE_RUN_DIR=" + f + "/run",
                                 "APACHE_LOCK_DIR=" + f + "/lock", "APACHE_LOG_DIR=" + f + "/log", "LANG=C"};
    setup.command.log_file = folder / "server.log";
    setup.access_log = folder / "access.log";
    return setup;
}
