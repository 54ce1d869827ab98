// The device-authorization endpoint's answer body.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "auth/device_code_offer.h"
#include "fuzz_check.h"
#include "net/http_json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto answer = parse_json(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!answer) return 0;
    auto offer = read_device_code_offer(*answer);
    if (!offer) return 0;
    // The poll loop adds these to clock readings and sleeps for the interval.
    constexpr std::chrono::seconds longest{1'000'000'000};
    FUZZ_CHECK(offer->interval >= std::chrono::seconds(1) && offer->interval <= longest);
    FUZZ_CHECK(offer->expires_in >= std::chrono::seconds(0) && offer->expires_in <= longest);
    FUZZ_CHECK(!offer->link.empty());
    return 0;
}
