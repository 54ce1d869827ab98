// Cold install against the in-process fake, for comparing download strategies.
//   bench_install [hold_ms] [asset_objects] [libraries]
// Defaults: 0 ms, 4000 objects, 60 libraries. Run one configuration per process:
// the peak resident size is the process's own high-water mark.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "event_record.h"
#include "fixtures_game.h"
#include "game/install_game.h"
#include "temp_dir.h"

namespace {

// VmHWM from /proc/self/status, in KiB.
long peak_rss_kib() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return -1;
}

std::size_t argument(int argc, char** argv, int index, std::size_t fallback) {
    return argc > index ? static_cast<std::size_t>(std::atol(argv[index])) : fallback;
}

}  // namespace

int main(int argc, char** argv) {
    const auto hold = std::chrono::milliseconds(argument(argc, argv, 1, 0));
    const std::size_t assets = argument(argc, argv, 2, 4000);
    const std::size_t libraries = argument(argc, argv, 3, 60);

    GameFakeServices services;
    GameFixtureOptions options;
    options.asset_objects = assets;
    // The standard fixture already installs two game and two Fabric libraries.
    options.bulk_libraries = libraries > 4 ? libraries - 4 : 0;
    build_game_fixture(services.base(), options).publish(services);
    services.set_hold(hold);

    TempDir dir;
    auto [sender, receiver] = make_event_channel();
    auto client = http_client(INSTALL_TIMEOUT);
    if (!client) {
        std::fprintf(stderr, "%s\n", client.error().c_str());
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    auto installed = install_game(*client, services.targets(dir.path() / ".minecraft"), sender);
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    if (!installed) {
        std::fprintf(stderr, "install failed: %s\n", installed.error().c_str());
        return 1;
    }
    std::printf("hold_ms=%lld assets=%zu libraries=%zu classpath=%zu requests=%zu connections=%zu wall_s=%.2f "
                "peak_rss_mib=%.1f events=%zu\n",
                static_cast<long long>(hold.count()), assets, libraries, installed->classpath.size(),
                services.requested_paths().size(), services.connections(), wall.count(),
                static_cast<double>(peak_rss_kib()) / 1024.0, drain_all(receiver).size());
    return 0;
}
