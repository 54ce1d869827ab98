#include "platform/stdio_file.h"

// The wide-character open, so a name outside the ANSI code page is kept.
std::FILE* create_stdio_file(const std::filesystem::path& path) { return _wfopen(path.c_str(), L"wb"); }
