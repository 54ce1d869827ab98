#pragma once
#include <filesystem>
#include <string>

// Writes an executable "#!/bin/sh" script with the given body into folder.
std::filesystem::path write_shell_script(const std::filesystem::path& folder, const std::string& name,
                                         const std::string& body);
