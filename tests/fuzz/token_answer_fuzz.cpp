// The token endpoint's answer body: an error code and its text, or the tokens.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "auth/token_answer.h"
#include "net/http_json.h"
#include "net/json_lookup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto answer = parse_json(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!answer) return 0;
    if (oauth_error_code(*answer)) {
        (void)oauth_error_text(*answer);
        return 0;
    }
    (void)json_string(*answer, {"refresh_token"});
    (void)json_string(*answer, {"access_token"});
    return 0;
}
