#pragma once
#include <expected>
#include <filesystem>
#include <string>

// A test CA (ca.pem) and a server certificate for 127.0.0.1 and localhost
// signed by it (cert.pem, key.pem), valid for a day, made in folder by
// tests/support/site_certificate.sh, which writes openssl's words to standard
// error when it fails.
std::expected<void, std::string> make_site_certificate(const std::filesystem::path& folder);
