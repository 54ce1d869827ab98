#pragma once
#include <string>

// The signed-in player as the game needs it. Held in memory only; never stored.
struct Session {
    std::string uuid;
    std::string name;
    std::string access_token;

    bool operator==(const Session&) const = default;
};
