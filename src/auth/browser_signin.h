#pragma once
#include <expected>
#include <string>

#include "core/poll_clock.h"
#include "auth/redirect_wait.h"
#include "auth/signin_endpoints.h"
#include "core/event_queue.h"
#include "core/session.h"
#include "net/http_client.h"

// Sign-in in the player's browser: authorization code with PKCE, the redirect
// caught by a loopback server on 127.0.0.1, then the code exchanged for tokens
// and the chain run with the identity platform's ticket. Blocks the calling
// worker until the browser comes back, the wait times out or the clock's stop
// request comes.
std::expected<Session, std::string> browser_signin(HttpClient& client, const EventSender& sender,
                                                   const SignInEndpoints& endpoints = signin_endpoints(),
                                                   const PollClock& clock = steady_poll_clock(),
                                                   const RedirectWaitLimits& limits = {});

// The authorization page address; the challenge is sent as it is, every other
// value percent-encoded.
std::string authorization_url(const std::string& authorize_endpoint, const std::string& client_id,
                              const std::string& redirect_uri, const std::string& scope, const std::string& state,
                              const std::string& challenge);
