// Cold installs of a game shaped like the real 26.1 (4,750 asset objects, 61
// libraries, about 560 MB) from nginx over TLS, behind the delay proxy, for
// several ways of spreading the transfers over connections, next to a plain
// fetch of the same files on 64 HTTP/1.1 connections (the baseline).
//   bench_https [rounds] [rtt_ms] [mbit_cap] [asset_objects] [configurations] [requests_per_connection] [scheme]
// Defaults: 2 rounds, 30 ms, 100 Mbit/s (0: no capped runs), 4750 objects, every configuration
// (a comma-separated list of their numbers in install_child.cpp picks some; 0
// is the baseline), and a server that never ends a connection (0); nginx's own
// default, which real servers keep, is 1000. Scheme "http" takes the same files
// from the same nginx over plain HTTP/1.1 instead of TLS ("https", the default).
// Every chosen configuration runs once per round at the
// round trip alone and once with the cap. With KORVANE_BENCH_WINDOWS_INSTALL
// naming the Windows build's install_once.exe (and WINEPREFIX a prepared
// prefix), each configuration but the baseline also runs under Wine ("wine:"
// rows; their CPU time includes Wine's start). Each install
// runs in a child process of its own, so its peak resident size and CPU time
// are the installer's alone; connections are those nginx saw. x_baseline is the
// wall time over the fastest baseline run at the same link, x_link the wall time
// over the time the capped link needs for all bytes. load1 is the machine's
// load when the run started. The generated files live in a temporary folder
// that is removed at the end.
#include <curl/curl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fixtures_game.h"
#include "https_site.h"
#include "install_child.h"
#include "measure.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t BASELINE_CONNECTIONS = 64;

// ---- child side: one measured run ----

size_t write_to_file(char* data, size_t size, size_t count, void* file) {
    return std::fwrite(data, size, count, static_cast<std::FILE*>(file)) * size;
}

// Every listed URL fetched on 64 HTTP/1.1 connections into numbered files:
// no checks, no order, nothing but the transfers. ca_file holds the same roots
// the launcher trusts; libcurl parses a file once for all connections.
int fetch_child(const fs::path& url_list, const fs::path& folder, const char* ca_file) {
    std::vector<std::string> urls;
    std::ifstream list(url_list);
    for (std::string url; std::getline(list, url);) urls.push_back(url);
    curl_global_init(CURL_GLOBAL_DEFAULT);
    CURLM* multi = curl_multi_init();
    curl_multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, static_cast<long>(BASELINE_CONNECTIONS));
    curl_multi_setopt(multi, CURLMOPT_MAXCONNECTS, static_cast<long>(BASELINE_CONNECTIONS));
    std::map<CURL*, std::FILE*> running;
    std::size_t next = 0;
    std::size_t failed = 0;
    const auto start = std::chrono::steady_clock::now();
    std::vector<CURL*> idle;
    while (next < urls.size() || !running.empty()) {
        while (next < urls.size() && running.size() < BASELINE_CONNECTIONS) {
            CURL* easy = idle.empty() ? curl_easy_init() : idle.back();
            if (!idle.empty()) idle.pop_back();
            std::FILE* file = std::fopen((folder / std::to_string(next)).c_str(), "wb");
            curl_easy_setopt(easy, CURLOPT_URL, urls[next].c_str());
            curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
            curl_easy_setopt(easy, CURLOPT_CAINFO, ca_file);
            curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, write_to_file);
            curl_easy_setopt(easy, CURLOPT_WRITEDATA, file);
            curl_multi_add_handle(multi, easy);
            running[easy] = file;
            ++next;
        }
        int still = 0;
        curl_multi_perform(multi, &still);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg != CURLMSG_DONE) continue;
            long status = 0;
            curl_easy_getinfo(message->easy_handle, CURLINFO_RESPONSE_CODE, &status);
            if (message->data.result != CURLE_OK || status != 200) ++failed;
            std::fclose(running[message->easy_handle]);
            running.erase(message->easy_handle);
            curl_multi_remove_handle(multi, message->easy_handle);
            idle.push_back(message->easy_handle);
        }
        if (!running.empty()) curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    if (failed > 0) {
        std::fprintf(stderr, "%zu fetches failed\n", failed);
        return 1;
    }
    print_figures(wall.count());
    return 0;
}

// ---- parent side ----

struct ChildRun {
    bool ok = false;
    double wall_s = 0;
    double cpu_s = 0;
    double peak_rss_mib = 0;
};

// Runs a child that prints one line of figures: this program with arguments,
// or with windows_exe the Windows build's install_once.exe under Wine, whose CPU
// time and peak resident size are the kernel's figures for the Wine process.
ChildRun run_child(std::vector<std::string> arguments, const std::string& windows_exe = "") {
    if (windows_exe.empty()) {
        arguments.insert(arguments.begin(), "/proc/self/exe");
    } else {
        arguments.insert(arguments.begin(), {"/usr/lib/wine/wine64", windows_exe});
    }
    const ChildExit child = run_program(arguments);
    ChildRun run;
    long peak_kib = 0;
    run.ok = child.ok &&
             std::sscanf(child.output.c_str(), "%lf %lf %ld", &run.wall_s, &run.cpu_s, &peak_kib) == 3;
    if (!windows_exe.empty()) {
        run.cpu_s = child.cpu_s;
        peak_kib = child.peak_kib;
    }
    run.peak_rss_mib = static_cast<double>(peak_kib) / 1024.0;
    return run;
}

// The delay proxy in front of nginx, on a fixed port so the documents' addresses hold.
class Proxy {
public:
    Proxy(int listen_port, int upstream_port, double rtt_ms, double mbit) {
        int pipe_ends[2];
        if (pipe(pipe_ends) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(pipe_ends[1], STDOUT_FILENO);
            close(pipe_ends[0]);
            const std::string listen = std::to_string(listen_port), upstream = std::to_string(upstream_port),
                              rtt = std::to_string(rtt_ms), cap = std::to_string(mbit);
            execl(DELAY_PROXY, DELAY_PROXY, listen.c_str(), upstream.c_str(), rtt.c_str(),
                  mbit > 0 ? cap.c_str() : static_cast<char*>(nullptr), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(pipe_ends[1]);
        char line[64] = {};
        const ssize_t got = read(pipe_ends[0], line, sizeof line - 1);
        close(pipe_ends[0]);
        if (got > 0) std::sscanf(line, "port %d", &port_);
    }
    ~Proxy() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    int port() const { return port_; }

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

double load_average() {
    double one = 0;
    std::ifstream("/proc/loadavg") >> one;
    return one;
}

struct Row {
    std::string link;
    std::string configuration;
    int round = 0;
    ChildRun run;
    std::size_t connections = 0;
    double load = 0;
};

void print_table(const std::vector<Row>& rows, const std::string& scheme, double total_mb, double cap_mbit,
                 std::size_t requests_per_connection) {
    std::map<std::string, double> best_baseline;
    for (const auto& row : rows) {
        if (row.configuration != configurations()[0].name || !row.run.ok) continue;
        auto [at, added] = best_baseline.emplace(row.link, row.run.wall_s);
        if (!added) at->second = std::min(at->second, row.run.wall_s);
    }
    const double link_s = cap_mbit > 0 ? total_mb * 8 / cap_mbit : 0;
    std::printf("\n%s; files: %.1f MB", scheme == "http" ? "plain HTTP/1.1" : "TLS", total_mb);
    if (cap_mbit > 0) std::printf("; bytes / link at %.0f Mbit/s: %.2f s", cap_mbit, link_s);
    if (requests_per_connection > 0) std::printf("; the server ends a connection after %zu requests", requests_per_connection);
    std::printf("\n");
    std::printf("%-16s %-32s %5s %8s %6s %9s %7s %10s %9s %6s\n", "link", "configuration", "round", "wall_s",
                "conns", "peak_mib", "cpu_s", "x_baseline", "x_link", "load1");
    for (const auto& row : rows) {
        const bool capped = row.link.find("Mbit") != std::string::npos;
        if (!row.run.ok) {
            std::printf("%-16s %-32s %5d %8s\n", row.link.c_str(), row.configuration.c_str(), row.round, "FAILED");
            continue;
        }
        const auto baseline = best_baseline.find(row.link);
        char over_link[16] = "-";
        if (capped) std::snprintf(over_link, sizeof over_link, "%.2f", row.run.wall_s / link_s);
        std::printf("%-16s %-32s %5d %8.2f %6zu %9.1f %7.2f %10.2f %9s %6.2f\n", row.link.c_str(),
                    row.configuration.c_str(), row.round, row.run.wall_s, row.connections, row.run.peak_rss_mib,
                    row.run.cpu_s, baseline != best_baseline.end() ? row.run.wall_s / baseline->second : 0.0,
                    over_link, row.load);
    }
    std::fflush(stdout);
}

int benchmark(int argc, char** argv) {
    const int rounds = static_cast<int>(number_argument(argc, argv, 1, 2));
    const double rtt_ms = static_cast<double>(number_argument(argc, argv, 2, 30));
    const double cap_mbit = static_cast<double>(number_argument(argc, argv, 3, 100));
    const std::size_t assets = number_argument(argc, argv, 4, 4750);
    std::vector<std::size_t> every(configurations().size());
    for (std::size_t c = 0; c < every.size(); ++c) every[c] = c;
    const auto chosen = list_argument(argc, argv, 5, every);
    const std::size_t requests_per_connection = number_argument(argc, argv, 6, 0);
    const std::string scheme = argc > 7 ? argv[7] : "https";
    if (scheme != "https" && scheme != "http") {
        std::fprintf(stderr, "scheme: https or http, not %s\n", scheme.c_str());
        return 1;
    }
    const char* windows_named = std::getenv("KORVANE_BENCH_WINDOWS_INSTALL");
    const std::string windows_exe = windows_named != nullptr ? windows_named : "";

    TempDir root;
    fs::create_directories(root.path() / "site");
    ConnectionLimits limits;
    if (requests_per_connection > 0) limits.requests = static_cast<long>(requests_per_connection);
    auto site = HttpsSite::start(root.path() / "site", limits);
    if (!site) {
        std::fprintf(stderr, "%s\n", site.error().c_str());
        return 1;
    }
    setenv("KORVANE_TEST_CA_FILE", (*site)->ca_file().c_str(), 1);
    // The baseline's roots: the list the launcher embeds and the test CA.
    const fs::path roots = root.path() / "roots.pem";
    {
        std::ofstream out(roots);
        out << std::ifstream(EMBEDDED_CA_BUNDLE).rdbuf() << '\n' << std::ifstream((*site)->ca_file()).rdbuf();
    }
    const int upstream = scheme == "http" ? (*site)->plain_port() : (*site)->port();
    // The first proxy picks the port that every later one takes over.
    int proxy_port = Proxy(0, upstream, rtt_ms, 0).port();
    if (proxy_port == 0) {
        std::fprintf(stderr, "the delay proxy did not start\n");
        return 1;
    }
    // By name: Schannel in the Windows build matches only the certificate's DNS name.
    const std::string base = scheme + "://localhost:" + std::to_string(proxy_port);
    const fs::path url_list = root.path() / "urls.txt";
    {
        GameFixtureOptions options;
        options.asset_objects = assets;
        options.bulk_libraries = 57;  // beside the fixture's four
        options.generated_client_size = 38 << 20;
        options.asset_object_mean_size = 98 << 10;
        options.bulk_library_mean_size = 768 << 10;
        const GameFixture fixture = build_game_fixture(base, options);
        fixture.write_to(root.path() / "site");
        std::ofstream urls(url_list);
        for (const auto& [path, bytes] : fixture.files) urls << base << path << '\n';
        urls << base << FIXTURE_CLIENT_PATH << '\n';
    }
    const double total_mb = folder_mib(root.path() / "site") * (1 << 20) / 1e6;
    std::fprintf(stderr, "files: %.1f MB under %s\n", total_mb, root.path().c_str());

    std::vector<Row> rows;
    const auto keep = [&rows](const Row& row) {
        std::fprintf(stderr, "%s | %s | round %d: %.2f s, %zu connections, load %.2f\n", row.link.c_str(),
                     row.configuration.c_str(), row.round, row.run.wall_s, row.connections, row.load);
        rows.push_back(row);
    };
    std::uintmax_t log_at = 0;
    (*site)->requests(0, &log_at);
    std::vector<double> links = {0.0};
    if (cap_mbit > 0) links.push_back(cap_mbit);
    for (const double mbit : links) {
        Proxy proxy(proxy_port, upstream, rtt_ms, mbit);
        char link[32];
        std::snprintf(link, sizeof link, mbit > 0 ? "%.0f ms %.0f Mbit" : "%.0f ms", rtt_ms, mbit);
        for (int round = 1; round <= rounds; ++round) {
            for (const std::size_t c : chosen) {
                const fs::path folder = root.path() / "run";
                fs::create_directories(folder);
                Row row{link, configurations().at(c).name, round, {}, 0, load_average()};
                row.run = c == 0 ? run_child({"--fetch", url_list.string(), folder.string(), roots.string()})
                                 : run_child({"--install", base, std::to_string(c), folder.string()});
                row.connections = distinct_connections((*site)->requests(log_at, &log_at));
                fs::remove_all(folder);
                keep(row);
                if (c == 0 || windows_exe.empty()) continue;
                fs::create_directories(folder);
                Row windows{link, "wine: " + row.configuration, round, {}, 0, load_average()};
                setenv("KORVANE_TEST_CA_FILE", ("Z:" + (*site)->ca_file().string()).c_str(), 1);
                windows.run = run_child({base, std::to_string(c), "Z:" + folder.string()}, windows_exe);
                setenv("KORVANE_TEST_CA_FILE", (*site)->ca_file().c_str(), 1);
                windows.connections = distinct_connections((*site)->requests(log_at, &log_at));
                fs::remove_all(folder);
                keep(windows);
            }
        }
    }
    print_table(rows, scheme, total_mb, cap_mbit, requests_per_connection);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--install") {
        const std::size_t index = std::stoul(argv[3]);
        return install_child(argv[2], configurations().at(index), argv[4]);
    }
    if (argc == 5 && std::string(argv[1]) == "--fetch") return fetch_child(argv[2], argv[3], argv[4]);
    return benchmark(argc, argv);
}
