#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "game/host_platform.h"

// Help for two refusals that only Windows gives, each one German line that a
// run sends as Log before its unchanged Error. The OS name says how to read
// the error's number (the host's by default), so the Windows cases can be
// checked anywhere; on other systems there is no hint.

// Access denied while creating a file or folder in the game folder, as
// Windows' controlled folder access or a virus scanner's folder guard answers:
// names the folder and the two programs to allow there (the launcher where
// its path is known, and the Java command).
std::optional<std::string> folder_refusal_hint(const std::error_code& error, const std::filesystem::path& game_dir,
                                               const std::optional<std::filesystem::path>& launcher,
                                               const std::string& java, std::string_view os_name = HOST_OS_NAME);

// Java refused at its start: error 4551 (an application control policy, such
// as Smart App Control, blocked the file) or 5 (access denied, mostly a
// virus scanner). Names the Java command and what to allow.
std::optional<std::string> java_refusal_hint(const std::error_code& error, const std::string& java,
                                             std::string_view os_name = HOST_OS_NAME);
