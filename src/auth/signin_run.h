#pragma once
#include <expected>
#include <stop_token>
#include <string>

#include "auth/signin_endpoints.h"
#include "core/event_queue.h"
#include "core/session.h"
#include "core/sign_in_mode.h"
#include "net/http_client.h"

// A sign-in run on its client (SIGNIN_TIMEOUT, made with the run's stop
// request): runs the flow of `mode`, which reports its steps through the
// sender; the player's Session, or the error text the window shows. A stop
// request ends its waits at once.
std::expected<Session, std::string> run_sign_in(HttpClient& client, SignInMode mode, const EventSender& sender,
                                                const SignInEndpoints& endpoints);
