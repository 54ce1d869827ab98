#pragma once
#include <string>

// Opens a link in the user's default browser without waiting for it. The link
// is handed over as one argument, never through a shell. Callers ignore the
// outcome; false only says the opener could not be started.
bool open_url(const std::string& url);
