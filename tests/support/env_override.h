#pragma once
#include <cstdlib>
#include <optional>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

// Sets or clears an environment variable for the life of the object.
class EnvOverride {
public:
    EnvOverride(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        set(name, value);
    }
    ~EnvOverride() { set(name_, old_ ? old_->c_str() : nullptr); }
    EnvOverride(const EnvOverride&) = delete;
    EnvOverride& operator=(const EnvOverride&) = delete;

private:
#ifdef _WIN32
    // UTF-8 to UTF-16. A byte that is not part of valid UTF-8 becomes the lone
    // surrogate U+DC00 + byte, so text that is not UTF-8 reaches the program as
    // a value that is not valid UTF-16 either.
    static std::wstring utf16(std::string_view text) {
        std::wstring wide;
        for (std::size_t at = 0; at < text.size();) {
            const auto lead = static_cast<unsigned char>(text[at]);
            const int length = lead < 0x80 ? 1 : lead >= 0xC2 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3
                             : lead >= 0xF0 && lead < 0xF5 ? 4 : 0;
            char32_t code_point = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
            bool valid = length > 0 && at + length <= text.size();
            for (int i = 1; valid && i < length; ++i) {
                const auto next = static_cast<unsigned char>(text[at + i]);
                valid = (next & 0xC0) == 0x80;
                code_point = (code_point << 6) | (next & 0x3F);
            }
            valid = valid && !(length == 3 && (code_point < 0x800 || (code_point >= 0xD800 && code_point < 0xE000))) &&
                    !(length == 4 && (code_point < 0x10000 || code_point > 0x10FFFF));
            if (!valid) {
                wide += static_cast<wchar_t>(0xDC00 + lead);
                ++at;
                continue;
            }
            if (code_point >= 0x10000) {
                wide += static_cast<wchar_t>(0xD800 + ((code_point - 0x10000) >> 10));
                wide += static_cast<wchar_t>(0xDC00 + ((code_point - 0x10000) & 0x3FF));
            } else {
                wide += static_cast<wchar_t>(code_point);
            }
            at += static_cast<std::size_t>(length);
        }
        return wide;
    }

    // The C runtime keeps its own copy of the environment for getenv, which
    // cannot hold an empty value; the process's copy, which the Windows API
    // reads, gets the exact value.
    static void set(const char* name, const char* value) {
        _putenv_s(name, value ? value : "");
        if (value) SetEnvironmentVariableW(utf16(name).c_str(), utf16(value).c_str());
    }
#else
    static void set(const char* name, const char* value) {
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
#endif

    const char* name_;
    std::optional<std::string> old_;
};
