// Cold installs against the in-process fake, one after another in one process:
// for every hold (how long the fake waits before each answer) first with one
// transfer at a time, then with the client's default number in flight.
//   bench_install [asset_objects] [libraries] [holds_ms] [in_flight]
// Defaults: 4000 objects, 60 libraries, holds "20,30", in flight "1,<default>".
// Each configuration gets a fresh fake, client and game folder; the peak
// resident size is reset before each (Linux: /proc/self/clear_refs).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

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

void reset_peak_rss() { std::ofstream("/proc/self/clear_refs") << "5"; }

std::size_t argument(int argc, char** argv, int index, std::size_t fallback) {
    return argc > index ? static_cast<std::size_t>(std::atol(argv[index])) : fallback;
}

std::vector<std::size_t> list_argument(int argc, char** argv, int index, std::vector<std::size_t> fallback) {
    if (argc <= index) return fallback;
    std::vector<std::size_t> values;
    std::istringstream text(argv[index]);
    for (std::string item; std::getline(text, item, ',');) values.push_back(std::stoul(item));
    return values;
}

bool measure(std::chrono::milliseconds hold, std::size_t in_flight, std::size_t assets, std::size_t libraries,
             double& wall_s) {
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
        return false;
    }
    client->set_max_in_flight(in_flight);
    reset_peak_rss();
    const auto start = std::chrono::steady_clock::now();
    auto installed = install_game(*client, services.targets(dir.path() / ".minecraft"), sender);
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    if (!installed) {
        std::fprintf(stderr, "install failed: %s\n", installed.error().c_str());
        return false;
    }
    wall_s = wall.count();
    std::printf("hold_ms=%lld in_flight=%zu assets=%zu libraries=%zu classpath=%zu requests=%zu connections=%zu "
                "wall_s=%.2f peak_rss_mib=%.1f events=%zu\n",
                static_cast<long long>(hold.count()), in_flight, assets, libraries, installed->classpath.size(),
                services.answered().size(), services.connections(), wall.count(),
                static_cast<double>(peak_rss_kib()) / 1024.0, drain_all(receiver).size());
    std::fflush(stdout);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t assets = argument(argc, argv, 1, 4000);
    const std::size_t libraries = argument(argc, argv, 2, 60);
    const auto holds = list_argument(argc, argv, 3, {20, 30});
    const auto limits = list_argument(argc, argv, 4, {1, MAX_TRANSFERS_IN_FLIGHT});

    for (std::size_t hold : holds) {
        std::map<std::size_t, double> wall_by_limit;
        for (std::size_t limit : limits) {
            if (!measure(std::chrono::milliseconds(hold), limit, assets, libraries, wall_by_limit[limit])) return 1;
        }
        const auto one = wall_by_limit.find(1);
        if (one == wall_by_limit.end()) continue;
        for (const auto& [limit, wall_s] : wall_by_limit) {
            if (limit == 1) continue;
            std::printf("hold_ms=%zu in_flight=%zu speedup_over_one_at_a_time=%.1f\n", hold, limit,
                        one->second / wall_s);
        }
    }
    return 0;
}
