#include "auth/redirect_wait.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "auth/browser_page.h"
#include "core/run_stop.h"
#include "core/utf8_text.h"

namespace {

constexpr std::size_t REQUEST_LIMIT = 8192;

struct PendingConnection {
    LoopbackConnection connection;
    std::string received;
    std::chrono::steady_clock::time_point read_deadline;
};

enum class Reading { Waiting, Dropped, LineComplete };

// Takes what has arrived on one connection without waiting: a browser may
// send its request line in pieces, and the other connections must not wait.
Reading read_more(PendingConnection& pending, std::chrono::steady_clock::time_point now) {
    std::array<char, REQUEST_LIMIT> buffer;
    while (pending.received.find('\n') == std::string::npos) {
        if (pending.received.size() >= REQUEST_LIMIT) return Reading::Dropped;
        auto got = pending.connection.receive(std::span(buffer.data(), REQUEST_LIMIT - pending.received.size()),
                                              std::chrono::milliseconds(0));
        if (!got || (*got && **got == 0)) return Reading::Dropped;
        if (!*got) return now > pending.read_deadline ? Reading::Dropped : Reading::Waiting;
        pending.received.append(buffer.data(), **got);
    }
    return Reading::LineComplete;
}

}  // namespace

std::expected<ReceivedRedirect, std::string> wait_for_redirect(LoopbackListener& listener, const PollClock& clock,
                                                               const RedirectWaitLimits& limits,
                                                               std::string_view expected_state) {
    if (auto made = listener.set_non_blocking(); !made) return std::unexpected(made.error());
    const auto deadline = clock.now() + limits.total;
    std::vector<PendingConnection> pending;
    while (true) {
        if (clock.stop.stop_requested()) return std::unexpected(std::string(RUN_STOPPED));
        while (true) {
            auto accepted = listener.try_accept();
            if (!accepted) return std::unexpected(accepted.error());
            if (!*accepted) break;
            if (auto made = (*accepted)->set_blocking(); !made) return std::unexpected(made.error());
            pending.push_back({std::move(**accepted), {}, clock.now() + limits.request_read});
        }
        const auto now = clock.now();
        for (auto at = pending.begin(); at != pending.end();) {
            Reading reading = read_more(*at, now);
            if (reading == Reading::Waiting) {
                ++at;
                continue;
            }
            if (reading == Reading::LineComplete) {
                RedirectRequest request = parse_redirect_request(utf8_lossy(at->received));
                if (request.path != "/")
                    at->connection.send_all(not_found_response());
                else if (request.state != expected_state)
                    at->connection.send_all(state_mismatch_response());
                else
                    return ReceivedRedirect{std::move(at->connection), std::move(request)};
            }
            at = pending.erase(at);
        }
        if (now > deadline) return std::unexpected("Zeitüberschreitung — keine Anmeldung im Browser erkannt.");
        clock.sleep(limits.accept_poll);
    }
}
