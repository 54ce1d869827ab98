#include "net/stall_watch.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using std::chrono::seconds;

const std::string A = "https://a.test:443";
const std::string B = "https://b.test:443";
constexpr FileLimits LIMITS{seconds(30), 10, seconds(30)};  // 300 bytes over 30 s

// One body as it runs at a second of the scenario.
struct Running {
    TransferNumber number;
    const std::string* host;
    std::int64_t bytes;
};

struct Case {
    const char* name;
    // The bodies running at second t; the watch looks once a second from 0
    // to last, except in the seconds `unwatched` names.
    std::function<std::vector<Running>(int t)> bodies;
    int last;
    std::optional<int> stalls_at;  // when body 1 is reported, if ever
    FileLimits limits = LIMITS;
    std::function<bool(int t)> unwatched = [](int) { return false; };
};

TEST(StallWatch, ABodyStallsOnlyWhenNeitherItNorItsHostReceivesEnough) {
    const Case cases[] = {
        {"gets nothing from a silent host", [](int) { return std::vector<Running>{{1, &A, 0}}; }, 60, 30},
        {"9 bytes a second, just under the limit", [](int t) { return std::vector<Running>{{1, &A, 9 * t}}; }, 60,
         30},
        {"10 bytes a second, the limit", [](int t) { return std::vector<Running>{{1, &A, 10 * t}}; }, 100,
         std::nullopt},
        {"waits its turn while the host sends another body, then stalls once that one is done",
         [](int t) {
             std::vector<Running> running{{1, &A, 0}};
             if (t < 50) running.push_back({2, &A, 1000 * t});
             return running;
         },
         120, 79},
        {"another host's bytes do not count",
         [](int t) { return std::vector<Running>{{1, &A, 0}, {2, &B, 1000 * t}}; }, 60, 30},
        {"sent again (its count starts at 0): the window starts afresh",
         [](int t) { return std::vector<Running>{{1, &A, t <= 20 ? 100 : 0}}; }, 80, 51},
        {"held off the multi handle and back: the window starts when it is back",
         [](int t) { return t >= 20 && t < 40 ? std::vector<Running>{} : std::vector<Running>{{1, &A, 0}}; }, 100,
         70},
        {"90 s in which nobody looked do not count",
         [](int) { return std::vector<Running>{{1, &A, 0}}; }, 150, 120, LIMITS,
         [](int t) { return t > 10 && t < 100; }},
        {"no stall limit", [](int) { return std::vector<Running>{{1, &A, 0}}; }, 100, std::nullopt,
         FileLimits{seconds(30), 0, seconds(0)}},
    };
    const auto start = StallWatch::Clock::time_point{} + std::chrono::hours(1);
    for (const Case& c : cases) {
        StallWatch watch;
        std::optional<int> stalled_at;
        for (int t = 0; t <= c.last && !stalled_at; ++t) {
            if (c.unwatched(t)) continue;
            std::vector<StallWatch::Body> bodies;
            for (const Running& body : c.bodies(t)) bodies.push_back({body.number, *body.host, body.bytes});
            for (const TransferNumber number : watch.check(bodies, c.limits, start + seconds(t))) {
                EXPECT_EQ(number, 1u) << c.name << " at " << t;
                stalled_at = t;
            }
        }
        EXPECT_EQ(stalled_at, c.stalls_at) << c.name;
    }
}

}  // namespace
