#pragma once
#include <expected>
#include <string>

#include "auth/signin_endpoints.h"
#include "core/event_queue.h"
#include "core/session.h"
#include "net/http_client.h"

// Who issued the Microsoft access token; decides the RPS ticket prefix that
// Xbox Live expects: "t=" for the Microsoft account service, "d=" for the
// identity platform.
enum class TokenIssuer { MicrosoftAccount, IdentityPlatform };

// The issuer of tokens from the endpoints of the current mode.
TokenIssuer current_token_issuer();

// Microsoft access token → Xbox Live → XSTS → Minecraft services → profile.
// Sends one Status before each step; the first failure ends the chain.
std::expected<Session, std::string> xbox_minecraft_login(HttpClient& client, const std::string& microsoft_token,
                                                         TokenIssuer issuer, const EventSender& sender,
                                                         const ChainEndpoints& endpoints = chain_endpoints());
