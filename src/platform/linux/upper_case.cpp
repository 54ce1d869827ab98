#include "platform/upper_case.h"

#include <glib.h>

#include <memory>

// GLib's full case mapping (SpecialCasing included). Its only language rules
// (Turkish, Lithuanian) follow LC_CTYPE, which the program leaves at "C", so
// the result does not depend on the player's language.
std::string upper_case(std::string_view utf8) {
    if (utf8.empty()) return {};
    if (!g_utf8_validate(utf8.data(), static_cast<gssize>(utf8.size()), nullptr)) return std::string(utf8);
    const std::unique_ptr<gchar, decltype(&g_free)> upper(
        g_utf8_strup(utf8.data(), static_cast<gssize>(utf8.size())), &g_free);
    return upper ? std::string(upper.get()) : std::string(utf8);
}
