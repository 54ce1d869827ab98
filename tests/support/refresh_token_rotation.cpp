/*
 * Keeps the tokens still good in a set under one mutex. Erasing is test and spending in one step,
 * so two concurrent redeems of a token yield one successor.
 */
#include "refresh_token_rotation.h"

std::string RefreshTokenRotation::issue() {
    std::lock_guard lock(mutex_);
    std::string token = "refresh-" + std::to_string(++issued_);
    good_.insert(token);
    return token;
}

std::optional<std::string> RefreshTokenRotation::redeem(const std::string& token) {
    {
        std::lock_guard lock(mutex_);
        if (good_.erase(token) == 0) {
            ++refused_;
            return std::nullopt;
        }
    }
    // issue() locks mutex_ itself, so the block above must have released it.
    return issue();
}

std::size_t RefreshTokenRotation::refused() const {
    std::lock_guard lock(mutex_);
    return refused_;
}
