#pragma once
#include <expected>
#include <string>

#include "core/poll_clock.h"
#include "auth/signin_endpoints.h"
#include "core/event_queue.h"
#include "core/session.h"
#include "net/http_client.h"

// Sign-in with a device code: asks for a user code, shows it (DeviceCode
// event, browser opened on the link) and polls the token endpoint until the
// player confirms, refuses or the code expires. Blocks the calling worker for
// up to the code's lifetime, or until the clock's stop request.
std::expected<Session, std::string> device_code_signin(HttpClient& client, const EventSender& sender,
                                                       const SignInEndpoints& endpoints = signin_endpoints(),
                                                       const PollClock& clock = steady_poll_clock());
