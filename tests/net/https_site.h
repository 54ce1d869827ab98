#pragma once
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "site_log.h"
#include "temp_dir.h"

// The test site of tests/support/https_site.sh, which the Windows tests run
// too: nginx on 127.0.0.1 serving the files under a folder over TLS 1.2 and
// 1.3 with HTTP/2 and HTTP/1.1, and on a second port over plain HTTP/1.1 (for
// the benchmark's plain-HTTP rows), with a certificate for 127.0.0.1 and
// localhost signed by a test CA made for this site (trusted by a test build
// through KORVANE_TEST_CA_FILE). The server, its keys and its log live in a
// folder of their own, removed with the object; the server is stopped first.
// How long nginx keeps a connection: a file CDN's choice by default (open for
// the whole install), or a real server's, which ends a connection after a
// number of requests (GOAWAY on HTTP/2, "Connection: close" on HTTP/1.1) or
// when it has been idle a while.
struct ConnectionLimits {
    long requests = 1000000;
    std::string idle = "300s";
};

// When the site's certificate is valid: from now on for a day, or for a day
// long past or far ahead (as a computer whose clock is wrong sees a real one).
enum class CertificateDates { Current, Expired, NotYetValid };

class HttpsSite {
public:
    // Fails with what went wrong (openssl or nginx's words).
    static std::expected<std::unique_ptr<HttpsSite>, std::string> start(
        const std::filesystem::path& root, const ConnectionLimits& limits = {},
        CertificateDates dates = CertificateDates::Current);
    ~HttpsSite();
    HttpsSite(const HttpsSite&) = delete;
    HttpsSite& operator=(const HttpsSite&) = delete;

    int port() const { return port_; }
    std::string base() const { return "https://127.0.0.1:" + std::to_string(port_); }
    // The same files over plain HTTP/1.1.
    int plain_port() const { return plain_port_; }
    // The test CA's certificate (PEM).
    std::filesystem::path ca_file() const { return folder() / "ca.pem"; }

    // One answered request, as nginx logged it.
    using Request = SiteRequest;
    // Every request logged from byte `from` of the log on; `end` gets the log's size.
    std::vector<Request> requests(std::uintmax_t from, std::uintmax_t* end = nullptr) const;
    // The client ports of the connections the server holds open on its TLS
    // port, from the kernel's table, in order.
    std::vector<int> open_connection_ports() const;
    std::size_t open_connections() const { return open_connection_ports().size(); }

private:
    HttpsSite() = default;
    const std::filesystem::path& folder() const { return folder_.path(); }

    TempDir folder_;
    int port_ = 0;
    int plain_port_ = 0;
};
