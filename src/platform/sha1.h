#pragma once
#include <array>
#include <memory>
#include <optional>
#include <string_view>

using Sha1Digest = std::array<unsigned char, 20>;

// SHA-1 (FIPS 180-4) of bytes given piece by piece as they arrive, from the
// system's crypto library (OpenSSL's libcrypto on Linux, BCrypt on Windows).
// Downloads are checked with it against the checksums their documents state.
class Sha1 {
public:
    Sha1();
    ~Sha1();
    Sha1(const Sha1&) = delete;
    Sha1& operator=(const Sha1&) = delete;

    void update(std::string_view bytes);
    // The digest of everything given so far; absent when the library could not
    // hash. Ends the hash: it takes no further bytes.
    std::optional<Sha1Digest> finish();

private:
    struct State;  // the library's hash object; defined per OS
    std::unique_ptr<State> state_;
};

inline std::optional<Sha1Digest> sha1(std::string_view bytes) {
    Sha1 hash;
    hash.update(bytes);
    return hash.finish();
}
