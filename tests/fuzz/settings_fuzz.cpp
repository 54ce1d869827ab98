// settings.json as the player or another program may have left it: whatever
// the reader accepts is written back and read again to the same settings.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/settings_store.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto settings = parse_settings(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!settings) return 0;
    FUZZ_CHECK(parse_settings(settings_text(*settings)) == settings);
    return 0;
}
