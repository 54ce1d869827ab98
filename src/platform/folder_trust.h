#pragma once
#include <filesystem>
#include <optional>

// Whether files in `folder` can only have come from the user or the system,
// for folders whose files the launcher takes over. Linux: the folder and every
// folder above it (symbolic links resolved) belong to the user or root and are
// writable by neither group nor others. Windows, where access lists decide:
// the folder lies in the folder of the executable. False for a folder that
// cannot be looked at.
bool only_user_can_fill(const std::filesystem::path& folder, const std::optional<std::filesystem::path>& executable);
