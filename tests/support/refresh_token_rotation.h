#pragma once
#include <cstddef>
#include <mutex>
#include <optional>
#include <set>
#include <string>

// The refresh tokens of a strict authorization server: each answers once,
// its answer carries the next one, and a spent or unknown token is refused.
// Shared by a fake server's handlers, which run on the server's threads.
class RefreshTokenRotation {
public:
    // A new token, good for one answer.
    std::string issue();
    // The successor of a good token, which is spent from then on; nothing for
    // a spent or unknown one.
    std::optional<std::string> redeem(const std::string& token);
    // How many redeemed tokens were refused.
    std::size_t refused() const;

private:
    mutable std::mutex mutex_;
    std::set<std::string> good_;
    std::size_t issued_ = 0;
    std::size_t refused_ = 0;
};
