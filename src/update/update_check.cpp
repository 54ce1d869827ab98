#include "update/update_check.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "core/utf8_text.h"
#include "core/version.h"
#include "net/http_client.h"
#include "net/http_json.h"
#include "net/json_lookup.h"
#include "net/service_addresses.h"
#include "platform/environment.h"

namespace {

constexpr std::size_t LONGEST_VERSION = 32;

// A version text the header can show as it is: short, and only ASCII letters,
// digits, ".", "+" and "-" (no control or direction characters).
bool is_plain_version(std::string_view version) {
    return version.size() <= LONGEST_VERSION && std::all_of(version.begin(), version.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' ||
                      c == '+' || c == '-';
           });
}

std::string feed_address() {
    auto configured = environment_variable("KORVANE_UPDATE_FEED");
    if (configured && is_valid_utf8(*configured)) return *configured;
    return service_url(update_feed_default());
}

}  // namespace

void check_for_update(std::shared_ptr<UpdateSlot> slot, RedrawHandle redraw, std::stop_token stop) {
    auto client = http_client(UPDATE_TIMEOUT, stop);
    if (!client) return;
    const auto feed = get_json(*client, feed_address());
    if (!feed || stop.stop_requested()) return;
    const auto version = offered_update(*feed);
    if (!version) return;
    slot->store(*version);
    if (redraw) redraw();
}

std::optional<std::string> offered_update(const nlohmann::json& feed) {
    auto version = json_string(feed, {"launcher", "version"});
    if (!version || *version == LAUNCHER_VERSION || !is_plain_version(*version)) return std::nullopt;
    return version;
}
