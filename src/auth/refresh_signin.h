#pragma once
#include <expected>
#include <string>

#include "auth/signin_endpoints.h"
#include "core/event_queue.h"
#include "core/session.h"
#include "net/http_client.h"

// Signs in again from the stored token (stored_token.h), beside the browser
// and device-code flows. The entry is deleted only when the token endpoint
// answers with an OAuth error.
std::expected<Session, std::string> refresh_signin(HttpClient& client, const EventSender& sender,
                                                   const SignInEndpoints& endpoints = signin_endpoints());
