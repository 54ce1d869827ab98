#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Name-value pairs of a form body, in the order they are sent.
using FormFields = std::vector<std::pair<std::string, std::string>>;

// Every byte but ASCII letters, digits and "-._~" as "%XX" (upper-case hex).
std::string percent_encode(std::string_view text);

// WHATWG application/x-www-form-urlencoded: letters, digits and "*-._" stay,
// a space becomes "+", every other byte "%XX".
std::string form_encode(const FormFields& fields);
