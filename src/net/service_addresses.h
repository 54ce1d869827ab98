#pragma once
#include <string>
#include <string_view>

// Every remote address the launcher uses, and the names the sign-in services
// expect. Lower functions take the addresses they need as parameters; callers
// pass the ones the launcher calls through service_url(). The pages only shown
// to the player are used as they are.

// Sign-in: the Microsoft account service and the identity platform.
inline constexpr std::string_view LIVE_LOGIN_BASE = "https://login.live.com";
inline constexpr std::string_view AAD_LOGIN_BASE = "https://login.microsoftonline.com";
inline constexpr std::string_view LIVE_SCOPE = "service::user.auth.xboxlive.com::MBI_SSL";

// Sign-in: Xbox Live, XSTS and the Minecraft services.
inline constexpr std::string_view XBOX_USER_AUTH_URL = "https://user.auth.xboxlive.com/user/authenticate";
inline constexpr std::string_view XBOX_SITE_NAME = "user.auth.xboxlive.com";
inline constexpr std::string_view XBOX_RELYING_PARTY = "http://auth.xboxlive.com";
inline constexpr std::string_view XSTS_AUTHORIZE_URL = "https://xsts.auth.xboxlive.com/xsts/authorize";
inline constexpr std::string_view MINECRAFT_RELYING_PARTY = "rp://api.minecraftservices.com/";
inline constexpr std::string_view MINECRAFT_SERVICES_BASE = "https://api.minecraftservices.com";

// The game's files.
inline constexpr std::string_view VERSION_MANIFEST_URL = "https://piston-meta.mojang.com/mc/game/version_manifest_v2.json";
inline constexpr std::string_view ASSET_OBJECTS_BASE = "https://resources.download.minecraft.net";
inline constexpr std::string_view FABRIC_META_URL = "https://meta.fabricmc.net/v2";
// The Fabric API's file of FABRIC_API_VERSION on its file host, by its name.
std::string fabric_api_url(std::string_view file);

// Pages shown to the player: where to enter a device code when the service
// names none, and where to get Java.
inline constexpr std::string_view DEFAULT_DEVICE_LOGIN_PAGE = "https://www.microsoft.com/link";
inline constexpr std::string_view JDK_SITE = "https://adoptium.net";

std::string_view update_feed_default();  // KORVANE_UPDATE_FEED_URL, set at build time

// The address to call for a service address. In a build with test hooks,
// KORVANE_TEST_SERVICE_BASE turns https://HOST/PATH into $BASE/HOST/PATH; in a
// release build the address is returned unchanged.
std::string service_url(std::string_view https_url);
