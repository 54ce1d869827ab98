#include "https_site.h"

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "core/whole_file.h"
#include "loopback_socket.h"
#include "tcp_table.h"

namespace fs = std::filesystem;

namespace {

// A log's text for a failure message; empty when it cannot be read.
std::string read_text(const fs::path& file) { return read_whole_file(file).value_or(std::string()); }

// A port the kernel has just handed out on 127.0.0.1 and nobody holds.
int free_port() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback_address(0);
    socklen_t length = sizeof address;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    close(fd);
    return port;
}

bool accepts_connections(int port) {
    const int fd = connect_loopback(port);
    if (fd >= 0) close(fd);
    return fd >= 0;
}

// The command that signs the server's request: valid from now for a day, or
// through openssl's minimal CA, which alone takes dates of its own.
std::string signing_command(CertificateDates dates) {
    if (dates == CertificateDates::Current) {
        return "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca-key.pem -CAcreateserial -days 1"
               " -extfile san.ext -out cert.pem";
    }
    const std::string window = dates == CertificateDates::Expired ? " -startdate 20200101000000Z -enddate 20200102000000Z"
                                                                   : " -startdate 20991231000000Z -enddate 21000101000000Z";
    return "printf '[ca]\\ndefault_ca=site\\n[site]\\ndatabase=index.txt\\nnew_certs_dir=.\\nserial=serial\\n"
           "default_md=sha256\\npolicy=any\\nunique_subject=no\\n[any]\\ncommonName=supplied\\n' >ca.cnf"
           " && : >index.txt && echo 01 >serial"
           " && openssl ca -batch -config ca.cnf -cert ca.pem -keyfile ca-key.pem -in server.csr -notext"
           " -extfile san.ext -out cert.pem" + window;
}

// A CA and a server certificate for IP 127.0.0.1 and the name localhost signed by it.
std::expected<void, std::string> make_certificates(const fs::path& folder, CertificateDates dates) {
    const std::string f = folder.string();
    const std::string commands =
        "cd '" + f + "' && printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\\n' >san.ext"
        " && openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=Korvane-Test-CA"
        " -keyout ca-key.pem -out ca.pem"
        " && openssl req -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -keyout key.pem -out server.csr"
        " && " + signing_command(dates);
    if (std::system(("(" + commands + ") >'" + f + "/openssl.log' 2>&1").c_str()) != 0) {
        return std::unexpected("openssl: " + read_text(folder / "openssl.log"));
    }
    return {};
}

std::string nginx_config(const fs::path& folder, const fs::path& root, int port, int plain_port,
                         const ConnectionLimits& limits) {
    const std::string f = folder.string();
    std::ostringstream conf;
    // One process that stays in the foreground, so it runs as whoever starts it
    // and ends with the object. Every request is logged at once with its
    // connection's serial number, its count on that connection, when it was
    // logged and how long the request and its connection had lasted by then.
    conf << "daemon off;\nmaster_process off;\nworker_processes 1;\npid " << f << "/nginx.pid;\n"
         << "error_log " << f << "/error.log warn;\n"
         << "events { worker_connections 4096; }\n"
         << "http {\n"
         << "  log_format korvane '$connection $connection_requests $server_protocol $status $body_bytes_sent "
            "$msec $request_time $connection_time $uri';\n"
         << "  access_log " << f << "/access.log korvane;\n"
         << "  client_body_temp_path " << f << "/tmp-body;\n  proxy_temp_path " << f << "/tmp-proxy;\n"
         << "  fastcgi_temp_path " << f << "/tmp-fastcgi;\n  uwsgi_temp_path " << f << "/tmp-uwsgi;\n"
         << "  scgi_temp_path " << f << "/tmp-scgi;\n"
         << "  keepalive_requests " << limits.requests << ";\n  keepalive_timeout " << limits.idle << ";\n"
         << "  sendfile on;\n"
         << "  types { }\n  default_type application/octet-stream;\n"
         << "  server {\n    listen 127.0.0.1:" << port << " ssl http2;\n    listen 127.0.0.1:" << plain_port << ";\n"
         << "    ssl_certificate " << f << "/cert.pem;\n    ssl_certificate_key " << f << "/key.pem;\n"
         // TLS 1.3 as the file hosts the launcher meets speak it (one round trip to
         // a connection where 1.2 takes two); nginx 1.22's default lacks it.
         << "    ssl_protocols TLSv1.2 TLSv1.3;\n"
         << "    root " << root.string() << ";\n  }\n}\n";
    return conf.str();
}

}  // namespace

std::expected<std::unique_ptr<HttpsSite>, std::string> HttpsSite::start(const fs::path& root,
                                                                        const ConnectionLimits& limits,
                                                                        CertificateDates dates) {
    std::unique_ptr<HttpsSite> site(new HttpsSite());
    if (auto made = make_certificates(site->folder(), dates); !made) return std::unexpected(made.error());
    // Another process may take the chosen port before nginx binds it: try a few.
    std::string failure;
    for (int attempt = 0; attempt < 5; ++attempt) {
        auto launched = site->launch(root, limits);
        if (launched) return site;
        failure = launched.error();
    }
    return std::unexpected(failure);
}

std::expected<void, std::string> HttpsSite::launch(const fs::path& root, const ConnectionLimits& limits) {
    port_ = free_port();
    plain_port_ = free_port();
    if (plain_port_ == port_) return std::unexpected("the same free port twice");
    const fs::path conf = folder() / "nginx.conf";
    std::ofstream(conf) << nginx_config(folder(), root, port_, plain_port_, limits);
    const std::string prefix = folder().string() + "/";
    const std::string error_log = (folder() / "error.log").string();
    pid_ = fork();
    if (pid_ == 0) {
        execlp("nginx", "nginx", "-p", prefix.c_str(), "-e", error_log.c_str(), "-c", conf.c_str(),
               static_cast<char*>(nullptr));
        _exit(127);
    }
    if (pid_ < 0) return std::unexpected("fork failed");
    for (int i = 0; i < 200; ++i) {
        if (accepts_connections(port_) && accepts_connections(plain_port_)) return {};
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return std::unexpected("nginx ended: " + read_text(folder() / "error.log"));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    stop();
    return std::unexpected("nginx did not listen within 5 s: " + read_text(folder() / "error.log"));
}

// nginx without a master process can miss the wake-up of a SIGTERM and sit in
// epoll_wait for good, so the request is repeated every second and the server
// is killed if it has still not ended after five.
void HttpsSite::stop() {
    if (pid_ <= 0) return;
    using Clock = std::chrono::steady_clock;
    const auto started = Clock::now();
    auto next_request = started;
    while (waitpid(pid_, nullptr, WNOHANG) == 0) {
        const auto now = Clock::now();
        if (now - started > std::chrono::seconds(5)) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            break;
        }
        if (now >= next_request) {
            kill(pid_, SIGTERM);
            next_request = now + std::chrono::seconds(1);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid_ = -1;
}

// The folder goes after the server, with the member.
HttpsSite::~HttpsSite() { stop(); }

std::vector<HttpsSite::Request> HttpsSite::requests(std::uintmax_t from, std::uintmax_t* end) const {
    std::ifstream log(folder() / "access.log");
    log.seekg(static_cast<std::streamoff>(from));
    std::vector<Request> found;
    for (std::string line; std::getline(log, line);) {
        std::istringstream fields(line);
        Request request;
        if (fields >> request.connection >> request.connection_request >> request.protocol >> request.status >>
            request.body_bytes >> request.logged_at >> request.request_seconds >> request.connection_seconds >>
            request.path) {
            found.push_back(std::move(request));
        }
    }
    if (end != nullptr) {
        std::error_code error;
        *end = fs::file_size(folder() / "access.log", error);
    }
    return found;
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

std::size_t distinct_connections(const std::vector<HttpsSite::Request>& requests) {
    std::set<long> connections;
    for (const auto& request : requests) connections.insert(request.connection);
    return connections.size();
}
