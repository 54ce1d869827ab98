#pragma once
#include <cstddef>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "https_site.h"

// The web servers bench_https serves the game's files from, each on 127.0.0.1
// over TLS (1.3 and 1.2 offered) with its own folder, removed with the object
// after the server has stopped. Named "nginx" (never ends a connection),
// "nginx-N" (ends one after N requests), "apache-h2" (Apache 2.4 with
// mod_http2), "apache-h1" (Debian's default modules: HTTP/1.1 only), "h2o"
// and "caddy".

// What a server logged over some requests.
struct ServedLog {
    std::size_t connections = 0;                // distinct connections among the requests
    std::vector<HttpsSite::Request> requests;   // each request (nginx only; the others: empty)
};

class WebServer {
public:
    virtual ~WebServer() = default;
    virtual int port() const = 0;
    // The same files over plain HTTP/1.1 (nginx only; the others: 0).
    virtual int plain_port() const { return 0; }
    // The test CA the server's certificate is signed by (PEM).
    virtual std::filesystem::path ca_file() const = 0;
    // What the server has logged since the last call.
    virtual ServedLog take_log() = 0;
};

// The servers one run serves from, in the order the rows are printed.
const std::vector<std::string>& every_web_server();
// Whether name is one of the servers above ("nginx-N" for any N).
bool is_web_server(const std::string& name);
// What the name stands for, for a table's heading.
std::string web_server_description(const std::string& name);
// Starts the named server serving the files under root; fails with its words.
std::expected<std::unique_ptr<WebServer>, std::string> start_web_server(const std::string& name,
                                                                        const std::filesystem::path& root);
