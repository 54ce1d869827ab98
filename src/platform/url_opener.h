#pragma once
#include <string>
#include <string_view>

// Opens a link in the user's default browser without waiting for it. The link
// is handed over as one argument, never through a shell. Callers ignore the
// outcome; false only says the opener could not be started.
bool open_url(const std::string& url);

// An https address with something after the scheme and no blank or control
// character: the only kind of link from a server's answer that is opened or
// shown as a link. A file:// link or a program path would start a program.
bool is_https_link(std::string_view link);

// open_url for a link from a server's answer: anything but an https link is
// not opened, and gives false.
bool open_https_link(const std::string& link);
