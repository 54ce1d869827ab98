#pragma once
#include <optional>
#include <string>

// One secret per (service, account) in the user's credential store: the
// Secret Service on Linux, the Credential Manager on Windows. Failures are
// plain absence or false; callers treat the store as best effort.
std::optional<std::string> read_credential(const std::string& service, const std::string& account);
bool write_credential(const std::string& service, const std::string& account, const std::string& secret);
bool delete_credential(const std::string& service, const std::string& account);
