#pragma once
#include <filesystem>
#include <string>

#include "server_process.h"

// How bench_https runs each web server beside nginx: Debian's own
// configuration of the package, with only what the benchmark must set (the
// address 127.0.0.1:port, the certificate, the files' root, the access log and
// the server's own files in folder, which holds cert.pem and key.pem). Each
// access log line begins with what tells the request's connection apart.

struct ServerSetup {
    ServerCommand command;
    std::filesystem::path access_log;
};

// Apache 2.4 with Debian's default modules (HTTP/1.1 only), mod_ssl added, and
// with_http2 also mod_http2 as Debian's http2.conf sets it up.
ServerSetup apache_setup(const std::filesystem::path& folder, const std::filesystem::path& root, int port,
                         bool with_http2);
// h2o 2.2 as Debian's h2o.conf has it.
ServerSetup h2o_setup(const std::filesystem::path& folder, const std::filesystem::path& root, int port);
// Caddy 2.6 as Debian's service runs it (as the user caddy), a file server for
// one TLS site. Its JSON access log names the connection by client port.
ServerSetup caddy_setup(const std::filesystem::path& folder, const std::filesystem::path& root, int port);
