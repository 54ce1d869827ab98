#include "ui/initials.h"

#include "core/utf8_text.h"
#include "platform/upper_case.h"

std::string initials(std::string_view name) {
    // The first two scalar values; invalid bytes count as U+FFFD.
    const std::string text = utf8_lossy(name);
    return upper_case(first_code_points(text, 2).value_or(text));
}
