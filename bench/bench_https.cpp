// Cold installs of a game shaped like the real 26.1 (4,750 asset objects, 61
// libraries, about 560 MB) from real web servers over TLS, behind the delay
// proxy, for several ways of spreading the transfers over connections, next to
// the curl tool's own parallel fetch of the same files (the baselines: HTTP/2
// on one connection, and 64 HTTP/1.1 connections), our own libcurl multi
// fetching them, and whole Play runs (cold: into an empty folder; warm: over
// the installed game, up to GameStarted).
//   bench_https [rounds] [rtt_ms] [mbit_caps] [asset_objects] [configurations] [servers] [scheme]
// Defaults: 2 rounds, 30 ms, 100 Mbit/s (a comma-separated list runs each cap;
// 0: no capped runs), 4750 objects, every configuration but our own fetch
// program's (0 and 11) (a comma-separated list of their numbers in
// install_child.cpp picks some; 13 and 14 are the curl baselines, 10 the
// launcher's default, 15 a cold Play, 12 a warm Play),
// and every server of web_server.h (a comma-separated list of their names picks
// some; a number N stands for nginx ending a connection after N requests, 0 for
// nginx never ending one). Each server gets a table of its own. Scheme "http"
// takes the same files from nginx over plain HTTP/1.1 instead of TLS ("https",
// the default); the HTTP/2 runs are then left out, since nginx offers HTTP/2
// only over TLS.
// Every chosen configuration runs once per round at the round trip alone and
// once under each cap. With KORVANE_BENCH_WINDOWS_INSTALL
// naming the Windows build's install_once.exe (and WINEPREFIX a prepared
// prefix), each install configuration also runs under Wine ("wine:"
// rows; their CPU time includes Wine's start). Each run
// is a child process of its own, so its peak resident size and CPU time
// are its own; connections are those the server logged. x_baseline is the
// wall time over the faster curl run of the same round at the same link,
// x_link the wall time over the time the capped link needs for all bytes.
// load1 is the machine's load when the run started. After each nginx table:
// the stages of the first launcher-default install as nginx logged their
// requests, and where the first warm Play's time went. The generated files
// live in a temporary folder that is removed at the end.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures_game.h"
#include "game_fake_services.h"
#include "child_run.h"
#include "curl_tool.h"
#include "install_child.h"
#include "measure.h"
#include "plain_fetch.h"
#include "run_report.h"
#include "shell_script.h"
#include "temp_dir.h"
#include "warm_play.h"
#include "web_server.h"

namespace {

namespace fs = std::filesystem;

// How often the warm breakdown calls each piece it times alone.
constexpr std::size_t PIECE_CALLS = 7;
// The one bundled mod that a run copies into the mods folder.
constexpr std::size_t BUNDLED_MOD_BYTES = 1 << 20;

// The delay proxy in front of the server, on a fixed port so the documents' addresses hold.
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
    double mbit = 0;  // the link's cap (0: none)
    std::string configuration;
    RunKind kind = RunKind::install;
    int round = 0;
    ChildRun run;
    std::size_t connections = 0;
    double load = 0;
    std::size_t lost = 0;  // files a curl run did not get whole
};

void print_table(const std::vector<Row>& rows, const std::string& scheme, double total_mb,
                 const std::vector<double>& caps, const std::string& server) {
    // The faster curl run of each round on each link.
    std::map<std::pair<std::string, int>, double> baseline;
    for (const auto& row : rows) {
        if (row.kind != RunKind::curl_tool || !row.run.ok) continue;
        auto [at, added] = baseline.emplace(std::pair(row.link, row.round), row.run.wall_s);
        if (!added) at->second = std::min(at->second, row.run.wall_s);
    }
    std::printf("\n%s; %s; files: %.1f MB", web_server_description(server).c_str(),
                scheme == "http" ? "plain HTTP/1.1" : "TLS", total_mb);
    for (const double cap : caps) std::printf("; bytes / link at %.0f Mbit/s: %.2f s", cap, total_mb * 8 / cap);
    std::printf("\n");
    std::printf("%-16s %-32s %5s %8s %6s %9s %7s %10s %9s %6s\n", "link", "configuration", "round", "wall_s",
                "conns", "peak_mib", "cpu_s", "x_baseline", "x_link", "load1");
    for (const auto& row : rows) {
        if (!row.run.ok) {
            std::printf("%-16s %-32s %5d %8s", row.link.c_str(), row.configuration.c_str(), row.round, "FAILED");
            if (row.lost > 0) std::printf(" (%zu files lost, %.2f s)", row.lost, row.run.wall_s);
            std::printf("\n");
            continue;
        }
        // A warm Play fetches three documents: neither ratio says anything about it.
        const bool cold = row.kind != RunKind::warm_play;
        const auto faster_curl = baseline.find({row.link, row.round});
        char over_baseline[16] = "-";
        if (cold && faster_curl != baseline.end())
            std::snprintf(over_baseline, sizeof over_baseline, "%.2f", row.run.wall_s / faster_curl->second);
        char over_link[16] = "-";
        if (cold && row.mbit > 0)
            std::snprintf(over_link, sizeof over_link, "%.2f", row.run.wall_s / (total_mb * 8 / row.mbit));
        std::printf("%-16s %-32s %5d %8.2f %6zu %9.1f %7.2f %10s %9s %6.2f\n", row.link.c_str(),
                    row.configuration.c_str(), row.round, row.run.wall_s, row.connections, row.run.peak_rss_mib,
                    row.run.cpu_s, over_baseline, over_link, row.load);
    }
    std::fflush(stdout);
}

// What every setting of one invocation shares.
struct Bench {
    int rounds = 0;
    double rtt_ms = 0;
    std::vector<double> caps;  // Mbit/s, each > 0
    std::vector<std::size_t> chosen;
    std::string scheme;
    std::string windows_exe;
    fs::path root;
    std::string base;
    int proxy_port = 0;
    fs::path url_list;
    double total_mb = 0;
    // The warm Play's game folder, installed by its first run, its Java and its working folder.
    fs::path play_folder;
    fs::path java;
    fs::path play_cwd;
    bool play_installed = false;
};

// A Java stand-in that answers "-version" as Java 25 and, as the game, ends at
// once with 0. KORVANE_BENCH_JAVA_SECONDS has it take that long to answer, as
// a real JVM's start does (0.1 to 0.3 s).
fs::path write_java_stand_in(const fs::path& folder) {
    return write_shell_script(folder, "java",
                              "if [ \"$1\" = \"-version\" ]; then\n"
                              "  [ -n \"$KORVANE_BENCH_JAVA_SECONDS\" ] && sleep \"$KORVANE_BENCH_JAVA_SECONDS\"\n"
                              "  echo 'openjdk version \"25.0.1\" 2025-10-21 LTS' >&2\n"
                              "fi\n"
                              "exit 0\n");
}

void prepare_play(Bench& bench) {
    bench.play_folder = bench.root / "play-game";
    bench.java = write_java_stand_in(bench.root);
    bench.play_cwd = bench.root / "play-cwd";
    const fs::path mods = bench.play_cwd / "resources" / "mods";
    fs::create_directories(mods);
    std::ofstream(mods / "bundled-mod.jar", std::ios::binary) << GameFakeServices::generated_body(BUNDLED_MOD_BYTES);
}

ChildRun play_run(const Bench& bench) {
    return run_child({"--play", bench.base, bench.play_folder.string(), bench.java.string(), bench.play_cwd.string()});
}

// Every chosen configuration against the named server, then its table and,
// where the server logs each request (nginx), the stages of its first
// launcher-default install and the breakdown of its first warm Play.
bool run_setting(Bench& bench, const std::string& server) {
    auto site = start_web_server(server, bench.root / "site");
    if (!site) {
        std::fprintf(stderr, "%s: %s\n", server.c_str(), site.error().c_str());
        return false;
    }
    if (bench.scheme == "http" && (*site)->plain_port() == 0) {
        std::fprintf(stderr, "%s: serves no plain HTTP here\n", server.c_str());
        return false;
    }
    setenv("KORVANE_TEST_CA_FILE", (*site)->ca_file().c_str(), 1);
    // Our own fetch's roots: the list the launcher embeds and this site's test CA.
    const fs::path roots = bench.root / "roots.pem";
    {
        std::ofstream out(roots);
        out << std::ifstream(EMBEDDED_CA_BUNDLE).rdbuf() << '\n' << std::ifstream((*site)->ca_file()).rdbuf();
    }
    const int upstream = bench.scheme == "http" ? (*site)->plain_port() : (*site)->port();

    std::vector<Row> rows;
    std::optional<TracedRun> install_traced;
    std::optional<TracedRun> play_traced;
    const auto next_log = [&] { return (*site)->take_log(); };
    const auto keep = [&rows](const Row& row) {
        std::fprintf(stderr, "%s | %s | round %d: %.2f s, %zu connections, load %.2f\n", row.link.c_str(),
                     row.configuration.c_str(), row.round, row.run.wall_s, row.connections, row.load);
        rows.push_back(row);
    };
    std::vector<double> links = {0.0};
    links.insert(links.end(), bench.caps.begin(), bench.caps.end());
    for (const double mbit : links) {
        Proxy proxy(bench.proxy_port, upstream, bench.rtt_ms, mbit);
        char link[32];
        std::snprintf(link, sizeof link, mbit > 0 ? "%.0f ms %.0f Mbit" : "%.0f ms", bench.rtt_ms, mbit);
        for (int round = 1; round <= bench.rounds; ++round) {
            for (const std::size_t c : bench.chosen) {
                const Configuration& configuration = configurations().at(c);
                const bool fetch = configuration.kind == RunKind::plain_fetch || configuration.kind == RunKind::curl_tool;
                if (fetch && configuration.concurrency.http2 && bench.scheme == "http") continue;
                if (configuration.kind == RunKind::warm_play && !bench.play_installed) {
                    const ChildRun installing = play_run(bench);
                    next_log();
                    if (!installing.ok) std::fprintf(stderr, "the warm Play's first, installing run failed\n");
                    bench.play_installed = installing.ok;
                }
                const fs::path folder = bench.root / "run";
                fs::create_directories(folder);
                Row row{link, mbit, configuration.name, configuration.kind, round, {}, 0, load_average()};
                switch (configuration.kind) {
                    case RunKind::plain_fetch:
                        row.run = run_child({"--fetch", bench.url_list.string(), folder.string(), roots.string(),
                                             std::to_string(c)});
                        break;
                    case RunKind::curl_tool:
                        row.run = curl_tool_fetch(bench.url_list, folder, (*site)->ca_file(),
                                                  !configuration.concurrency.http2, row.lost);
                        break;
                    case RunKind::cold_play:
                        row.run = run_child({"--play", bench.base, folder.string(), bench.java.string(),
                                             bench.play_cwd.string()});
                        break;
                    case RunKind::install:
                        row.run = run_child({"--install", bench.base, std::to_string(c), folder.string()});
                        break;
                    case RunKind::warm_play:
                        if (bench.play_installed) row.run = play_run(bench);
                        break;
                }
                auto served = next_log();
                row.connections = served.connections;
                fs::remove_all(folder);
                keep(row);
                const std::string when = " (" + row.link + ", round " + std::to_string(round) + ")";
                const bool traced = row.run.ok && !served.requests.empty();
                if (traced && !install_traced && row.configuration == LAUNCHER_DEFAULT_NAME)
                    install_traced = TracedRun{row.configuration + " install" + when, row.run, std::move(served.requests)};
                else if (traced && !play_traced && row.kind == RunKind::warm_play)
                    play_traced = TracedRun{row.configuration + when, row.run, std::move(served.requests)};
                if (configuration.kind != RunKind::install || bench.windows_exe.empty()) continue;
                fs::create_directories(folder);
                Row windows{link, mbit, "wine: " + row.configuration, row.kind, round, {}, 0, load_average()};
                setenv("KORVANE_TEST_CA_FILE", ("Z:" + (*site)->ca_file().string()).c_str(), 1);
                windows.run = run_child({bench.base, std::to_string(c), "Z:" + folder.string()}, bench.windows_exe);
                setenv("KORVANE_TEST_CA_FILE", (*site)->ca_file().c_str(), 1);
                windows.connections = next_log().connections;
                fs::remove_all(folder);
                keep(windows);
            }
        }
    }
    print_table(rows, bench.scheme, bench.total_mb, bench.caps, server);
    if (install_traced) print_install_stages(*install_traced);
    if (play_traced) print_play_breakdown(*play_traced, bench.java, PIECE_CALLS);
    return true;
}

int benchmark(int argc, char** argv) {
    Bench bench;
    bench.rounds = static_cast<int>(number_argument(argc, argv, 1, 2));
    bench.rtt_ms = static_cast<double>(number_argument(argc, argv, 2, 30));
    for (const std::size_t cap : list_argument(argc, argv, 3, {100}))
        if (cap > 0) bench.caps.push_back(static_cast<double>(cap));
    const std::size_t assets = number_argument(argc, argv, 4, 4750);
    // Our own fetch program runs only when named: one HTTP/2 connection at a
    // time takes minutes from a server that speaks only HTTP/1.1.
    std::vector<std::size_t> every;
    for (std::size_t c = 0; c < configurations().size(); ++c)
        if (configurations()[c].kind != RunKind::plain_fetch) every.push_back(c);
    bench.chosen = list_argument(argc, argv, 5, every);
    std::vector<std::string> servers = every_web_server();
    if (argc > 6) {
        servers.clear();
        std::istringstream names(argv[6]);
        for (std::string name; std::getline(names, name, ',');) {
            // A number: nginx ending a connection after that many requests (0: never).
            if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos)
                name = name == "0" ? "nginx" : "nginx-" + name;
            if (!is_web_server(name)) {
                std::fprintf(stderr, "servers: %s is not one of nginx, nginx-N, apache-h2, apache-h1, h2o, caddy\n",
                             name.c_str());
                return 1;
            }
            servers.push_back(name);
        }
    }
    bench.scheme = argc > 7 ? argv[7] : "https";
    if (bench.scheme != "https" && bench.scheme != "http") {
        std::fprintf(stderr, "scheme: https or http, not %s\n", bench.scheme.c_str());
        return 1;
    }
    const char* windows_named = std::getenv("KORVANE_BENCH_WINDOWS_INSTALL");
    bench.windows_exe = windows_named != nullptr ? windows_named : "";

    TempDir root;
    bench.root = root.path();
    fs::create_directories(bench.root / "site");
    // The first proxy picks the port that every later one takes over; it is
    // never connected to, so it needs no server behind it.
    bench.proxy_port = Proxy(0, 0, bench.rtt_ms, 0).port();
    if (bench.proxy_port == 0) {
        std::fprintf(stderr, "the delay proxy did not start\n");
        return 1;
    }
    // By name for the Windows build (SCHANNEL_MATCHES_ONLY_DNS_NAMES in net/curl_facts.h).
    bench.base = bench.scheme + "://localhost:" + std::to_string(bench.proxy_port);
    bench.url_list = bench.root / "urls.txt";
    {
        GameFixtureOptions options;
        options.asset_objects = assets;
        options.bulk_libraries = 57;  // beside the fixture's four
        options.generated_client_size = 38 << 20;
        options.asset_object_mean_size = 98 << 10;
        options.bulk_library_mean_size = 768 << 10;
        const GameFixture fixture = build_game_fixture(bench.base, options);
        fixture.write_to(bench.root / "site");
        std::ofstream urls(bench.url_list);
        for (const auto& [path, bytes] : fixture.files) urls << bench.base << path << '\n';
        urls << bench.base << FIXTURE_CLIENT_PATH << '\n';
    }
    bench.total_mb = folder_mib(bench.root / "site") * (1 << 20) / 1e6;
    std::fprintf(stderr, "files: %.1f MB under %s\n", bench.total_mb, bench.root.c_str());
    prepare_play(bench);
    for (const std::string& server : servers) {
        if (!run_setting(bench, server)) return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (argc == 5 && mode == "--install") {
        return install_child(argv[2], configurations().at(std::stoul(argv[3])), argv[4]);
    }
    if (argc == 6 && mode == "--fetch") {
        return plain_fetch_child(argv[2], argv[3], argv[4], configurations().at(std::stoul(argv[5])).concurrency);
    }
    if (argc == 6 && mode == "--play") return play_child(argv[2], argv[3], argv[4], argv[5]);
    if (argc == 4 && mode == "--pieces") return play_pieces_child(argv[2], std::stoul(argv[3]));
    return benchmark(argc, argv);
}
