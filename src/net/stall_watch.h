#pragma once
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "net/connection_gate.h"
#include "net/http_types.h"

// Which file bodies have stalled (FileLimits): a body fails when, over the
// last stall_time, fewer than stall_bytes_per_second × stall_time bytes have
// arrived for it and for all bodies from its host together. A body that
// waits while its host sends the others' bytes is waiting its turn, not
// stalled: a server that serves a connection's streams one after another,
// or the newest first (Caddy 2.6), leaves the first streams without a byte
// for as long as a slow line needs for the rest. Once nothing arrives from
// the host, a stopped body fails stall_time later. Time in which nobody
// looked (more than UNWATCHED_GAP between two checks: nobody drove the
// transfers, so nothing could be read) does not count. Used by the engine's
// thread only.
class StallWatch {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds UNWATCHED_GAP{2};
    // A body on the multi handle with the bytes libcurl has received for it.
    struct Body {
        TransferNumber number;
        const std::string& host;  // its connection_origin
        std::int64_t bytes;
    };
    // Takes the bodies running now and returns those that have stalled by
    // `now`, which it forgets. A body not seen before (or again, back from
    // being held) starts its window now; one whose count went down (sent
    // again) starts it afresh too. Bodies not given are forgotten.
    std::vector<TransferNumber> check(std::span<const Body> running, const FileLimits& limits, Clock::time_point now);

private:
    struct Window {
        std::string host;
        Clock::time_point since;
        std::int64_t own_mark = 0;   // its bytes when the window began
        std::int64_t host_mark = 0;  // its host's bytes then
        std::int64_t seen = 0;       // its bytes at the last check
    };
    std::map<TransferNumber, Window> windows_;
    std::map<std::string, std::int64_t> host_bytes_;  // every byte seen from each host
    std::optional<Clock::time_point> last_check_;
};
