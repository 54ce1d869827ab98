#pragma once
#include <optional>
#include <string>

// The one remembered thing between starts: the latest Microsoft refresh token,
// in the credential store under service "KorvaneClient", account
// "microsoft-refresh-token". Store failures read as no token and are
// otherwise silent.

std::optional<std::string> load_refresh_token();
void store_refresh_token(const std::string& token);
void delete_refresh_token();
