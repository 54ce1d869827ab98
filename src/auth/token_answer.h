#pragma once
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "auth/signin_endpoints.h"
#include "auth/xbox_chain.h"

// The last steps every flow shares once Microsoft's token endpoint answered.

// The answer's "error" when it is a string; an "error" of any other type
// leaves the answer a success.
std::optional<std::string> oauth_error_code(const nlohmann::json& answer);

// For a success answer: keeps its "refresh_token" (when a string) in the
// credential store, then runs the chain with its "access_token". Without a
// non-empty access token, fails with `no_access_token_text`.
std::expected<Session, std::string> sign_in_with_tokens(HttpClient& client, const nlohmann::json& answer,
                                                        TokenIssuer issuer, std::string_view no_access_token_text,
                                                        const EventSender& sender, const ChainEndpoints& endpoints);
