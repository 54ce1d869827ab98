#pragma once
#include <string>
#include <string_view>

// The avatar's initials: the first two Unicode scalar values of the name in
// full upper case, so one character may become several ("ßx" → "SSX").
std::string initials(std::string_view name);
