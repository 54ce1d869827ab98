/*
 * Plays the launcher's remote services on one local server. Game files, profile and update feed
 * are fixed bodies that can be published again while the program runs; the sign-in endpoints are
 * handlers that work out their answer per request from flags and counters the tests change. The
 * constructor publishes a game that exits with 0 and then registers the sign-in. Changing the game
 * arguments rebuilds the fixture and publishes the game's paths anew.
 */
#include "journey_world.h"

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

constexpr const char* MOJANG_MANIFEST = "/piston-meta.mojang.com/mc/game/version_manifest_v2.json";
constexpr const char* FABRIC_PROFILE = "/meta.fabricmc.net/v2/versions/loader/26.1/0.19.3/profile/json";
constexpr const char* MODRINTH_FABRIC_API = "/cdn.modrinth.com/data/P7dR8mSH/versions/WC1KT7Yg/fabric-api-0.153.0+26.1.2.jar";
// The same asset objects under two prefixes: the host's real path and the fixture's own.
// set_assets_down swaps the second for the first.
constexpr const char* ASSET_HOST = "/resources.download.minecraft.net/";
constexpr const char* FIXTURE_ASSETS = "/resources/";
constexpr const char* PROFILE = "/api.minecraftservices.com/minecraft/profile";
constexpr const char* UPDATE_FEED = "/updates.korvaneclient.example/api/v1/updates/stable";
constexpr const char* AAD_AUTHORIZE = "/login.microsoftonline.com/consumers/oauth2/v2.0/authorize";

// The refresh token is the one part that varies, because the rotation tracks it; the access token
// is a constant.
json tokens(const std::string& refresh_token) {
    return {{"access_token", "ms-access-token"}, {"refresh_token", refresh_token}, {"token_type", "bearer"},
            {"expires_in", 3600}};
}

// The launcher shows this description in its status, where the refused-refresh journey looks for
// it.
const json INVALID_GRANT = {{"error", "invalid_grant"}, {"error_description", "Das Token wurde widerrufen."}};

void answer_json(httplib::Response& response, const json& body, int status = 200) {
    response.status = status;
    response.set_content(body.dump(), "application/json");
}

}  // namespace

JourneyWorld::JourneyWorld() {
    set_game_arguments({"--exitCode", "0"});
    serve_sign_in();
}

// Replaces the whole fixture, and through serve_game also brings the asset host back up if it was
// down.
void JourneyWorld::set_game_arguments(std::vector<std::string> arguments) {
    fixture_ = fake_game_fixture(services_.base(), std::move(arguments));
    serve_game();
}

// The fixture's own paths stay served; the hosts' real paths are added beside them.
void JourneyWorld::serve_game() {
    fixture_.publish(services_);
    services_.serve(MOJANG_MANIFEST, fixture_.manifest.dump());
    services_.serve(FABRIC_PROFILE, fixture_.fabric_profile.dump());
    services_.serve(MODRINTH_FABRIC_API, fixture_.files.at(FAKE_FABRIC_API_PATH));
    set_assets_down(false);
    services_.serve(PROFILE, json{{"id", "0f6e5b2ac6c54b4e8a3d1c2b3a4f5e6d"}, {"name", JOURNEY_PLAYER}}.dump());
    services_.serve(UPDATE_FEED, json{{"launcher", {{"version", "0.3.0"}}}}.dump());
}

// Repeated answers to the path count separately, so two program starts give 2.
std::size_t JourneyWorld::update_checks_answered() const { return services_.answered().count(UPDATE_FEED); }

void JourneyWorld::stall_client_jar() {
    const std::string stalled = "/data/stalled-client.jar";
    // A copy, so that fixture_.version keeps the real URL for release_client_jar().
    json version = fixture_.version;
    version["downloads"]["client"]["url"] = services_.base() + stalled;
    services_.serve(FIXTURE_VERSION_PATH, version.dump());
    // 16 * 1024 * 1024 is 16,777,216 bytes.
    services_.serve_generated(stalled, 16 * 1024 * 1024);
    services_.stall(stalled);
}

// The real version document goes back first, so a download begun after the release already finds
// the real JAR's URL.
void JourneyWorld::release_client_jar() {
    services_.serve(FIXTURE_VERSION_PATH, fixture_.version.dump());
    services_.release();
}

void JourneyWorld::set_assets_down(bool down) {
    const std::string prefix = FIXTURE_ASSETS;
    for (const auto& [path, bytes] : fixture_.files) {
        if (!path.starts_with(prefix)) continue;
        // For example "/resources/ab/abcd" is served as
        // "/resources.download.minecraft.net/ab/abcd". Other fixture files and the fixture's own
        // asset paths keep their answers.
        services_.serve(ASSET_HOST + path.substr(prefix.size()), down ? "" : bytes, down ? 503 : 200);
    }
}

// The handlers run on the server's threads while a test changes the flags, which is why those are
// atomic.
void JourneyWorld::serve_sign_in() {
    auto& http = services_.server().http();
    const std::string base = services_.base();

    http.Post("/login.live.com/oauth20_connect.srf", [base](const httplib::Request&, httplib::Response& response) {
        answer_json(response, {{"device_code", "journey-device-code"}, {"user_code", "JOURNEY1"},
                               {"verification_uri", base + "/www.microsoft.com/link"},
                               {"interval", 1}, {"expires_in", 120}});
    });
    // One handler serves both token endpoints, so the poll counter and the refresh token rotation
    // are shared between the two sign-in modes.
    auto token = [this](const httplib::Request& request, httplib::Response& response) {
        const std::string grant = request.get_param_value("grant_type");
        if (grant == "urn:ietf:params:oauth:grant-type:device_code") {
            // Confirmed in the browser after two polls.
            if (++device_polls_ <= 2 || never_confirm_)
                return answer_json(response, {{"error", "authorization_pending"}}, 400);
            // Polls 1 and 2 are pending and poll 3 gets here. The counter is not reset, so a later
            // device sign-in in the same world is confirmed at its first poll.
            return answer_json(response, tokens(refresh_tokens_.issue()));
        }
        // Other grants, such as the authorization code from the browser sign-in, get tokens
        // whatever code they carry.
        if (grant != "refresh_token") return answer_json(response, tokens(refresh_tokens_.issue()));
        // Each refresh token answers once, as a strict server's does.
        auto next = refresh_tokens_.redeem(request.get_param_value("refresh_token"));
        // The redeem above has already happened, so a refresh token is spent even when the flag
        // causes the refusal.
        if (!next || refuse_refresh_) return answer_json(response, INVALID_GRANT, 400);
        answer_json(response, tokens(*next));
    };
    http.Post("/login.live.com/oauth20_token.srf", token);
    http.Post("/login.microsoftonline.com/consumers/oauth2/v2.0/token", token);

    http.Post("/user.auth.xboxlive.com/user/authenticate", [](const httplib::Request&, httplib::Response& response) {
        answer_json(response, {{"Token", "xbl-token"}, {"DisplayClaims", {{"xui", {{{"uhs", "4242"}}}}}}});
    });
    http.Post("/xsts.auth.xboxlive.com/xsts/authorize", [this](const httplib::Request&, httplib::Response& response) {
        // Read once into a local, so the value tested and the value sent are the same even if a
        // test changes it meanwhile.
        if (const std::uint64_t xerr = xsts_refusal_; xerr != 0)
            return answer_json(response, {{"Identity", "0"}, {"XErr", xerr}, {"Message", ""}, {"Redirect", ""}}, 401);
        answer_json(response, {{"Token", "xsts-token"}, {"DisplayClaims", {{"xui", {{{"uhs", "4242"}}}}}}});
    });
    http.Post("/api.minecraftservices.com/authentication/login_with_xbox",
              [](const httplib::Request&, httplib::Response& response) {
                  answer_json(response, {{"access_token", "mc-access-token"}});
              });

    // The identity platform's sign-in page: the player is signed in at once
    // and the browser is sent back to the launcher's loopback address.
    services_.set_fallback([](const httplib::Request& request, httplib::Response& response) {
        // Returning false declines the request, so paths other than the sign-in page are not
        // answered here.
        if (request.path != AAD_AUTHORIZE) return false;
        // A redirect_uri of BASE with state xyz becomes BASE/?code=journey-code&state=xyz; the
        // state goes back as it came, so the launcher can match it to its request.
        response.set_redirect(request.get_param_value("redirect_uri") + "/?code=journey-code&state=" +
                              request.get_param_value("state"));
        return true;
    });
}
