// What arrives on the loopback listener: any bytes, from any local program.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "auth/redirect_request.h"
#include "core/utf8_text.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view request(reinterpret_cast<const char*>(data), size);
    const RedirectRequest parsed = parse_redirect_request(request);
    FUZZ_CHECK(parsed.path.find('?') == std::string::npos);
    FUZZ_CHECK(parsed.path.find_first_of(" \t\r\n\f\v") == std::string::npos);
    // Decoding never turns valid text into invalid text.
    if (is_valid_utf8(request.substr(0, request.find('\n')))) {
        for (const auto& value : {parsed.code, parsed.state, parsed.error_message}) {
            FUZZ_CHECK(!value || is_valid_utf8(*value));
        }
    }
    return 0;
}
