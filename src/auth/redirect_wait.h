#pragma once
#include <chrono>
#include <expected>
#include <string>
#include <string_view>

#include "core/poll_clock.h"
#include "auth/redirect_request.h"
#include "platform/loopback_listener.h"

// How long the browser sign-in waits and how it polls.
struct RedirectWaitLimits {
    std::chrono::milliseconds total{std::chrono::seconds(300)};
    std::chrono::milliseconds accept_poll{200};
    std::chrono::milliseconds request_read{std::chrono::seconds(5)};  // per connection
};

struct ReceivedRedirect {
    LoopbackConnection connection;  // still open, to be answered
    RedirectRequest request;
};

// Accepts connections and reads them side by side until one brings a request
// for "/" whose state is `expected_state`, so no other local program can end,
// forge or hold up the sign-in. A connection that sends no complete request
// line (within 8192 bytes and the read limit) is closed; a request for any
// other path is answered with a plain 404, one for "/" with another state
// (error redirects included) with the failure page of a state mismatch. Fails
// with "Zeitüberschreitung — keine Anmeldung im Browser erkannt." after the
// total limit, with the system's text when the socket fails, or with
// RUN_STOPPED within one accept poll of the clock's stop request.
std::expected<ReceivedRedirect, std::string> wait_for_redirect(LoopbackListener& listener, const PollClock& clock,
                                                               const RedirectWaitLimits& limits,
                                                               std::string_view expected_state);
