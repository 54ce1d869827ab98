#pragma once
#include <expected>
#include <span>
#include <string>
#include <string_view>

// The per-run secrets of the browser sign-in (authorization code with PKCE,
// method S256). Never stored, never logged.
struct PkceSecrets {
    std::string verifier;   // 48 random bytes, 64 characters
    std::string challenge;  // SHA-256 of the verifier, 43 characters
    std::string state;      // 16 random bytes, 22 characters
};

// Base64 with the URL-safe alphabet ("-" and "_") and no "=" padding.
std::string base64url(std::span<const unsigned char> bytes);

std::string code_challenge(std::string_view verifier);

// Fails with "OS randomness unavailable".
std::expected<PkceSecrets, std::string> make_pkce_secrets();
