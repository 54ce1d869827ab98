#pragma once
#include <expected>
#include <string>
#include <string_view>

#include "auth/redirect_request.h"

// What the loopback server answers the browser, and what the redirect decides.

// The complete HTTP/1.1 200 answer carrying the German result page around
// `inner` (one of the two texts below).
std::string result_page_response(std::string_view inner);

std::string success_inner();
std::string failure_inner(std::string_view message);  // the message HTML-escaped

// A plain 404 for requests to any other path than "/".
std::string not_found_response();

// The failure page for a redirect whose state is not the one sent.
std::string state_mismatch_response();

struct RedirectVerdict {
    std::string page_inner;                          // what the browser is shown
    std::expected<std::string, std::string> code;    // the code to exchange, or the run's failure
};

// Judges a redirect that carries the state sent (the wait passes over every
// other one). The browser is shown the failure page whenever the run fails.
RedirectVerdict judge_redirect(const RedirectRequest& request);
