#pragma once
#include <string>
#include <string_view>

// Full upper case of valid UTF-8 text, language-independent: one character may
// become several ("ß" → "SS", "ﬁ" → "FI"). GLib on Linux; on Windows the
// system's case mapping, which maps one UTF-16 unit to one, with the Unicode
// special cases that grow added here.
std::string upper_case(std::string_view utf8);
