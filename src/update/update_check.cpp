#include "update/update_check.h"

#include <cstdlib>
#include <string>
#include <string_view>

#include "core/version.h"
#include "net/http_client.h"
#include "net/http_json.h"
#include "net/json_lookup.h"
#include "net/service_addresses.h"

namespace {

// Well-formed UTF-8: no stray continuation bytes, no overlong forms, no
// surrogates, nothing above U+10FFFF.
bool is_utf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        char32_t scalar = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1;
            scalar = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2;
            scalar = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
            scalar = lead & 0x07;
        } else {
            return false;
        }
        for (std::size_t k = 1; k <= extra; ++k) {
            if (i + k >= text.size()) return false;
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            scalar = (scalar << 6) | (next & 0x3F);
        }
        const char32_t smallest[] = {0, 0x80, 0x800, 0x10000};
        if (scalar < smallest[extra] || scalar > 0x10FFFF || (scalar >= 0xD800 && scalar <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

std::string feed_address() {
    const char* configured = std::getenv("KORVANE_UPDATE_FEED");
    if (configured != nullptr && is_utf8(configured)) return configured;
    return service_url(update_feed_default());
}

}  // namespace

void check_for_update(std::shared_ptr<UpdateSlot> slot, RedrawHandle redraw) {
    auto client = http_client(UPDATE_TIMEOUT);
    if (!client) return;
    const auto feed = get_json(*client, feed_address());
    if (!feed) return;
    const auto version = json_string(*feed, {"launcher", "version"});
    if (!version || *version == LAUNCHER_VERSION) return;
    slot->store(*version);
    if (redraw) redraw();
}
