#include "warm_play.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stop_token>
#include <thread>
#include <vector>

#include "event_record.h"
#include "fixtures_game.h"
#include "game/install_and_launch.h"
#include "game/java_check.h"
#include "install_child.h"
#include "net/http_client.h"
#include "net/tls_roots.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct Arrival {
    double at_s;
    std::string text;
};

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Calls piece `times` times (at least twice) and prints the time the first
// call took and the fastest and median of the later ones, in seconds; false
// when a call failed.
template <typename Piece>
bool print_piece(const char* name, std::size_t times, Piece piece) {
    std::vector<double> taken;
    for (std::size_t i = 0; i < std::max<std::size_t>(times, 2); ++i) {
        const auto start = Clock::now();
        if (!piece()) return false;
        taken.push_back(seconds_since(start));
    }
    std::sort(taken.begin() + 1, taken.end());
    std::printf("piece %s %.4f %.4f %.4f\n", name, taken[0], taken[1], taken[1 + (taken.size() - 1) / 2]);
    return true;
}

}  // namespace

int play_child(const std::string& base, const fs::path& folder, const fs::path& java, const fs::path& cwd) {
    fs::current_path(cwd);
    auto [sender, receiver] = make_event_channel();
    Settings settings;
    settings.java_path = java.string();
    const Session session{"00000000000000000000000000000000", "Bench", "bench-token"};
    const double started = epoch_seconds();
    const auto start = Clock::now();
    // The events carry no time: this thread stamps each as it arrives, to
    // the millisecond (a shorter sleep cost the run's process 0.1 s of CPU
    // time a second, 7.7 s over a Play under a 100 Mbit/s cap).
    std::vector<Arrival> arrivals;
    std::jthread stamping([&arrivals, &receiver, start](std::stop_token stop) {
        for (;;) {
            if (auto event = receiver.try_receive()) {
                arrivals.push_back({seconds_since(start), describe(*event)});
            } else if (stop.stop_requested()) {
                return;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
    });
    auto run = install_and_launch(session, settings, sender, {}, fake_service_targets(base, folder / ".minecraft"));
    stamping.request_stop();
    stamping.join();
    if (!run) {
        std::fprintf(stderr, "run failed: %s\n", run.error().c_str());
        return 1;
    }
    const auto game_started = std::ranges::find(arrivals, std::string("GameStarted"), &Arrival::text);
    if (game_started == arrivals.end()) {
        std::fprintf(stderr, "no GameStarted\n");
        return 1;
    }
    print_figures(game_started->at_s, started);
    for (const auto& arrival : arrivals) std::printf("event %.4f %s\n", arrival.at_s, arrival.text.c_str());
    return 0;
}

int play_pieces_child(const fs::path& java, std::size_t times) {
    const auto make_client = [] { return http_client(INSTALL_TIMEOUT).has_value(); };
    auto [sender, receiver] = make_event_channel();
    const bool ok = print_piece("trusted_roots", times, [] { return trusted_roots().has_value(); }) &&
                    print_piece("http_client", times, make_client) &&
                    print_piece("check_java", times, [&] { return check_java(java.string(), sender).has_value(); });
    return ok ? 0 : 1;
}
