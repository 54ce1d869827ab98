#include "ui/fonts.h"

#include <algorithm>
#include <cstdio>
#include <span>

#include "core/embedded.h"
#include "core/rule_check.h"
#include "ui/scale.h"

KORVANE_EMBEDDED(font_sans)
KORVANE_EMBEDDED(font_mono)
KORVANE_EMBEDDED(font_symbols)

namespace {

// German text and what paths and game logs commonly hold: Latin-1, Latin
// Extended-A and B, Greek, Cyrillic (user names such as "Ayşe" or "Дмитрий"
// appear in every path of the game folder), general punctuation (dashes,
// quotes, ellipsis), the euro sign, the arrows (the launch line's "→"), and the
// replacement character that ImGui shows for anything else.
constexpr ImWchar TEXT_RANGES[] = {0x0020, 0x024F, 0x0370, 0x03FF, 0x0400, 0x04FF, 0x2010, 0x205E,
                                   0x20AC, 0x20AC, 0x2190, 0x2199, 0xFFFD, 0xFFFD, 0};

// Every symbol and emoji the texts use, taken from Symbola: those of the
// Basic Multilingual Plane in every font, the emoji beyond it only in the
// sizes that draw them (EMOJI_TEXT_SIZES).
constexpr ImWchar SYMBOL_RANGES[] = {
    0x25B6, 0x25B6,  // ▶
    0x25CF, 0x25CF,  // ●
    0x2699, 0x2699,  // ⚙
    0x2705, 0x2705,  // ✅
    0x2B06, 0x2B06,  // ⬆
    0,
};
constexpr ImWchar EMOJI_RANGES[] = {
    0x1F310, 0x1F310,  // 🌐
    0x1F3AE, 0x1F3AE,  // 🎮
    0x1F3E0, 0x1F3E0,  // 🏠
    0x1F449, 0x1F449,  // 👉
    0x1F4BE, 0x1F4BE,  // 💾
    0x1F4CB, 0x1F4CB,  // 📋
    0,
};

bool draws_emoji(Points size, bool monospace) {
    return !monospace && std::ranges::find(EMOJI_TEXT_SIZES, size) != std::end(EMOJI_TEXT_SIZES);
}

// Merges a face into the font added last: it adds only the glyphs that font lacks.
void merge_face(ImFontAtlas& atlas, std::span<const unsigned char> face, float pixels, const ImWchar* ranges) {
    ImFontConfig merged;
    merged.FontDataOwnedByAtlas = false;
    merged.MergeMode = true;
    atlas.AddFontFromMemoryTTF(const_cast<unsigned char*>(face.data()), static_cast<int>(face.size()), pixels, &merged,
                               ranges);
}

void add_font(ImFontAtlas& atlas, std::span<const unsigned char> face, Points size, bool monospace) {
    // The bytes live in the binary: the atlas must not free them (it copies
    // them for building; upload_font_texture frees the copies).
    ImFontConfig text;
    text.FontDataOwnedByAtlas = false;
    std::snprintf(text.Name, sizeof text.Name, "%s %g", monospace ? "mono" : "sans", size.value);
    const float pixels = scaled(size);
    atlas.AddFontFromMemoryTTF(const_cast<unsigned char*>(face.data()), static_cast<int>(face.size()), pixels, &text,
                               TEXT_RANGES);
    // The mono face lacks a few letters of these ranges (Latin Extended-B
    // digraphs, old Cyrillic); the sans face draws them.
    if (monospace) merge_face(atlas, font_sans(), pixels, TEXT_RANGES);
    merge_face(atlas, font_symbols(), pixels, SYMBOL_RANGES);
    if (draws_emoji(size, monospace)) merge_face(atlas, font_symbols(), pixels, EMOJI_RANGES);
}

}  // namespace

void load_fonts(ImFontAtlas& atlas) {
    atlas.Clear();
    // The texture's height as the glyphs need it, not the next power of two.
    atlas.Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
    for (Points size : SANS_TEXT_SIZES) add_font(atlas, font_sans(), size, false);
    for (Points size : MONO_TEXT_SIZES) add_font(atlas, font_mono(), size, true);
}

// The atlas holds the fonts in the order load_fonts adds them: the sans sizes,
// then the mono sizes (merged faces add no font of their own).
ImFont* font_of(Points size, bool monospace) {
    const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    const std::span<const Points> sizes = monospace ? std::span<const Points>(MONO_TEXT_SIZES)
                                                    : std::span<const Points>(SANS_TEXT_SIZES);
    const int first = monospace ? static_cast<int>(std::size(SANS_TEXT_SIZES)) : 0;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const int index = first + static_cast<int>(i);
        if (sizes[i] == size && index < atlas.Fonts.Size) return atlas.Fonts[index];
    }
    KORVANE_CHECK(false, "font_of is asked only for a text size that load_fonts loaded");
    return atlas.Fonts.empty() ? nullptr : atlas.Fonts[0];
}
