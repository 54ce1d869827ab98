#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "fixtures_game.h"
#include "game_fake_services.h"
#include "refresh_token_rotation.h"

// Every remote service of the launcher on one fake: the program runs with
// KORVANE_TEST_SERVICE_BASE set to base(), so https://HOST/PATH arrives here as
// /HOST/PATH. Microsoft's sign-in endpoints (live and identity platform), Xbox
// Live, XSTS, the Minecraft services, Mojang, Fabric, Modrinth and the update feed.
class JourneyWorld {
public:
    JourneyWorld();

    std::string base() const { return services_.base(); }

    // Republishes the game with other arguments for the fake game (its exit
    // code, how many log lines it prints).
    void set_game_arguments(std::vector<std::string> arguments);
    // Asset objects answer 503 while down.
    void set_assets_down(bool down);
    // The token endpoint spends each refresh token on its one answer, which
    // carries the next; after refuse_refresh() it refuses every one with an
    // OAuth error.
    void refuse_refresh() { refuse_refresh_ = true; }
    // XSTS refuses every sign-in with this "XErr" and no "Redirect".
    void refuse_xsts(std::uint64_t xerr) { xsts_refusal_ = xerr; }
    // The device code is never confirmed: every poll stays pending.
    void never_confirm() { never_confirm_ = true; }
    // The client JAR comes as a large body that stops halfway, until
    // release_client_jar() puts the real one back.
    void stall_client_jar();
    void release_client_jar();

    // How often the update feed has been answered.
    std::size_t update_checks_answered() const;

    // Decoded paths requested since the last clear.
    std::vector<std::string> requested_paths_by_name() const { return services_.requested_paths_by_name(); }
    void clear_requests() { services_.server().clear_requests(); }

private:
    void serve_game();
    void serve_sign_in();

    GameFakeServices services_;
    GameFixture fixture_;
    RefreshTokenRotation refresh_tokens_;
    std::atomic<int> device_polls_{0};
    std::atomic<bool> refuse_refresh_{false};
    std::atomic<bool> never_confirm_{false};
    std::atomic<std::uint64_t> xsts_refusal_{0};
};

inline constexpr const char* JOURNEY_PLAYER = "Steve";
