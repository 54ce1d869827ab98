#include "platform/url_opener.h"

#include <algorithm>

bool is_https_link(std::string_view link) {
    constexpr std::string_view scheme = "https://";
    return link.starts_with(scheme) && link.size() > scheme.size() &&
           std::none_of(link.begin(), link.end(), [](unsigned char c) { return c <= ' ' || c == 0x7f; });
}

bool open_https_link(const std::string& link) { return is_https_link(link) && open_url(link); }
