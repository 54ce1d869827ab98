#include "ui/initials.h"

#include <cstdint>
#include <vector>

#include <unicode/ustring.h>
#include <unicode/utf8.h>

std::string initials(std::string_view name) {
    // UTF-16 of the first two scalar values; invalid bytes count as U+FFFD.
    std::u16string first_two;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(name.data());
    const auto length = static_cast<std::int32_t>(name.size());
    std::int32_t offset = 0;
    for (int taken = 0; taken < 2 && offset < length; ++taken) {
        UChar32 scalar = 0;
        U8_NEXT(bytes, offset, length, scalar);
        if (scalar < 0) scalar = 0xFFFD;
        UChar units[2];
        std::int32_t count = 0;
        U16_APPEND_UNSAFE(units, count, scalar);
        first_two.append(reinterpret_cast<const char16_t*>(units), static_cast<std::size_t>(count));
    }
    if (first_two.empty()) return {};

    UErrorCode status = U_ZERO_ERROR;
    const auto* source = reinterpret_cast<const UChar*>(first_two.data());
    const auto source_length = static_cast<std::int32_t>(first_two.size());
    // Full case mapping grows a text by at most three times.
    std::vector<UChar> upper(first_two.size() * 3 + 1);
    const std::int32_t upper_length = u_strToUpper(upper.data(), static_cast<std::int32_t>(upper.size()), source,
                                                   source_length, "", &status);
    if (U_FAILURE(status)) return std::string(name.substr(0, static_cast<std::size_t>(offset)));

    std::string result(static_cast<std::size_t>(upper_length) * 3, '\0');
    std::int32_t written = 0;
    status = U_ZERO_ERROR;
    u_strToUTF8(result.data(), static_cast<std::int32_t>(result.size()), &written, upper.data(), upper_length,
                &status);
    if (U_FAILURE(status)) return std::string(name.substr(0, static_cast<std::size_t>(offset)));
    result.resize(static_cast<std::size_t>(written));
    return result;
}
