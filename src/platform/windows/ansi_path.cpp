#include "platform/ansi_path.h"

#include <windows.h>

#include <string>

bool fits_ansi_code_page(const std::filesystem::path& path) {
    const std::wstring& wide = path.native();
    // A UTF-8 code page holds every character (and refuses the flags below).
    if (wide.empty() || GetACP() == CP_UTF8) return true;
    // Without best fit, a letter the code page lacks becomes the default
    // character and is reported, instead of turning silently into a look-alike.
    BOOL used_default = FALSE;
    const int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                                           nullptr, 0, nullptr, &used_default);
    return length > 0 && !used_default;
}

std::optional<std::filesystem::path> short_path_form(const std::filesystem::path& path) {
    const std::wstring& wide = path.native();
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetShortPathNameW(wide.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return std::nullopt;
        // Too small a buffer: the length returned counts the terminating null.
        if (length < buffer.size()) {
            buffer.resize(length);
            return std::filesystem::path(buffer);
        }
        buffer.resize(length);
    }
}
