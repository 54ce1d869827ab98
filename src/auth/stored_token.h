#pragma once
#include <expected>
#include <optional>
#include <string>

#include "auth/signin_endpoints.h"
#include "core/event_queue.h"
#include "core/session.h"
#include "net/http_client.h"

// The one remembered thing between starts: the latest Microsoft refresh token,
// in the credential store under service "KorvaneClient", account
// "microsoft-refresh-token". Store failures read as no token and are
// otherwise silent.

std::optional<std::string> load_refresh_token();
void store_refresh_token(const std::string& token);
void delete_refresh_token();

// Signs in again from the stored token. The entry is deleted only when the
// token endpoint answers with an OAuth error.
std::expected<Session, std::string> refresh_signin(HttpClient& client, const EventSender& sender,
                                                   const SignInEndpoints& endpoints = signin_endpoints());
