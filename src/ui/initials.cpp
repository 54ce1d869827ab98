#include "ui/initials.h"

#include "core/utf8_text.h"
#include "platform/upper_case.h"

std::string initials(std::string_view name) {
    // The first two scalar values; invalid bytes count as U+FFFD.
    const std::string text = utf8_lossy(name);
    std::size_t end = 0;
    for (int taken = 0; taken < 2 && end < text.size(); ++taken) {
        do ++end;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80);
    }
    return upper_case(std::string_view(text).substr(0, end));
}
