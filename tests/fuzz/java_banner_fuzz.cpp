// What a program given as the Java runtime prints for "-version", read as the
// launcher reads it (invalid UTF-8 replaced) and as raw bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/utf8_text.h"
#include "game/java_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view banner(reinterpret_cast<const char*>(data), size);
    (void)parse_java_major(utf8_lossy(banner));
    (void)parse_java_major(banner);
    return 0;
}
