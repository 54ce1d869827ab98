#pragma once
#include <array>
#include <optional>
#include <string_view>

// SHA-256 (FIPS 180-4) of the bytes, from the system's crypto library
// (OpenSSL's libcrypto on Linux, BCrypt on Windows). Absent only when that
// library cannot give a hash.
std::optional<std::array<unsigned char, 32>> sha256(std::string_view bytes);
