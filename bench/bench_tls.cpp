// What one more TLS connection costs the client, in CPU time and resident
// memory, for each way of giving transfers their roots (see tls_connections.cpp),
// on Linux and, given the Windows build's tls_connections.exe, under Wine.
//   bench_tls [rounds] [connections] [windows_exe]
// Defaults: 3 rounds, 64 connections. Each figure is the difference between a
// process that opens 1 + connections and one that opens 1, divided by
// connections. nginx over TLS on 127.0.0.1 (no delay proxy: the handshakes'
// CPU is what counts here) serves a 1 KiB file; the Wine run needs WINEPREFIX
// set to a prepared prefix (scripts/windows leaves one in build-windows).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "https_site.h"
#include "measure.h"
#include "temp_dir.h"

namespace {

struct Figures {
    bool ok = false;
    double cpu_s = 0;
    long peak_kib = 0;
};

Figures run(const std::vector<std::string>& command, const std::string& mode, std::size_t count,
            const std::string& url) {
    std::vector<std::string> arguments = command;
    arguments.insert(arguments.end(), {mode, std::to_string(count), url});
    const ChildExit child = run_program(arguments);
    // The child prints its own peak, which under Wine is not its own; the
    // kernel's figure holds for both platforms.
    Figures figures;
    long printed_peak_kib = 0;
    figures.ok = child.ok && std::sscanf(child.output.c_str(), "%ld", &printed_peak_kib) == 1;
    figures.cpu_s = child.cpu_s;
    figures.peak_kib = child.peak_kib;
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = static_cast<int>(number_argument(argc, argv, 1, 3));
    const std::size_t connections = number_argument(argc, argv, 2, 64);
    const std::string windows_exe = argc > 3 ? argv[3] : "";

    TempDir root;
    std::ofstream(root.path() / "small") << std::string(1024, 'x');
    auto site = HttpsSite::start(root.path());
    if (!site) {
        std::fprintf(stderr, "%s\n", site.error().c_str());
        return 1;
    }
    const std::string path = "/small";
    const std::string ca = (*site)->ca_file().string();

    struct Platform {
        const char* name;
        std::vector<std::string> command;
        std::string ca_file;  // as the program names it
        std::string url;      // by name for Schannel (SCHANNEL_MATCHES_ONLY_DNS_NAMES in net/curl_facts.h)
    };
    std::vector<Platform> platforms = {{"linux", {TLS_CONNECTIONS}, ca, (*site)->base() + path}};
    if (!windows_exe.empty()) {
        platforms.push_back({"windows (wine)", {"/usr/lib/wine/wine64", windows_exe}, "Z:" + ca,
                             "https://localhost:" + std::to_string((*site)->port()) + path});
    }

    std::printf("%-16s %-10s %5s %12s %12s %10s %10s\n", "platform", "roots", "round", "cpu_ms/conn", "kib/conn",
                "cpu_s_1", "peak_mib_1");
    for (const auto& platform : platforms) {
        setenv("KORVANE_TEST_CA_FILE", platform.ca_file.c_str(), 1);
        for (int round = 1; round <= rounds; ++round) {
            for (const char* mode : {"text", "store", "sessions"}) {
                std::uintmax_t log_at = 0;
                (*site)->requests(0, &log_at);
                const Figures one = run(platform.command, mode, 0, platform.url);
                const Figures many = run(platform.command, mode, connections, platform.url);
                const std::size_t seen = distinct_connections((*site)->requests(log_at));
                if (!one.ok || !many.ok || seen != connections + 2) {
                    std::printf("%-16s %-10s %5d FAILED (%zu connections seen)\n", platform.name, mode, round, seen);
                    continue;
                }
                const auto n = static_cast<double>(connections);
                std::printf("%-16s %-10s %5d %12.2f %12.1f %10.3f %10.1f\n", platform.name, mode, round,
                            (many.cpu_s - one.cpu_s) * 1000 / n, static_cast<double>(many.peak_kib - one.peak_kib) / n,
                            one.cpu_s, static_cast<double>(one.peak_kib) / 1024);
                std::fflush(stdout);
            }
        }
    }
    return 0;
}
