#pragma once
#include <cstddef>
#include <span>

// Declares bytes linked in by korvane_embed() in CMake (assembler .incbin).
#define KORVANE_EMBEDDED(symbol)                                                          \
    extern "C" const unsigned char symbol##_data[];                                       \
    extern "C" const unsigned long long symbol##_size;                                    \
    inline std::span<const unsigned char> symbol() {                                      \
        return {symbol##_data, static_cast<std::size_t>(symbol##_size)};                  \
    }
