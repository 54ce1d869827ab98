#include "platform/sha1.h"

#include <algorithm>

#include <windows.h>
#include <bcrypt.h>

struct Sha1::State {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
    bool usable = false;

    // With no buffer given, BCrypt keeps the hash object's memory itself.
    State() {
        usable = BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA1_ALGORITHM, nullptr, 0)) &&
                 BCRYPT_SUCCESS(BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0));
    }
    ~State() {
        if (hash != nullptr) BCryptDestroyHash(hash);
        if (algorithm != nullptr) BCryptCloseAlgorithmProvider(algorithm, 0);
    }
};

Sha1::Sha1() : state_(std::make_unique<State>()) {}
Sha1::~Sha1() = default;

void Sha1::update(std::string_view bytes) {
    // BCryptHashData takes a non-const input pointer but only reads it, and at
    // most a ULONG's worth of bytes per call.
    while (state_->usable && !bytes.empty()) {
        const auto piece = static_cast<ULONG>(std::min<std::size_t>(bytes.size(), 1UL << 30));
        auto input = reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data()));
        if (!BCRYPT_SUCCESS(BCryptHashData(state_->hash, input, piece, 0))) state_->usable = false;
        bytes.remove_prefix(piece);
    }
}

std::optional<Sha1Digest> Sha1::finish() {
    if (!state_->usable) return std::nullopt;
    state_->usable = false;
    Sha1Digest digest{};
    if (!BCRYPT_SUCCESS(BCryptFinishHash(state_->hash, digest.data(), static_cast<ULONG>(digest.size()), 0)))
        return std::nullopt;
    return digest;
}
