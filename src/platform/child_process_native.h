#pragma once
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

// The OS's half of ChildProcess (process.h), one source per OS; the moves and
// the remembered exit code are the same everywhere (child_process.cpp).

// Lets go of a started child (pid or process HANDLE; -1: none) without
// waiting for it or ending it, and removes its private argument folder, if any.
void release_child(std::intptr_t native, const std::filesystem::path& argument_folder);
// Without waiting: the child's exit code once it has ended, nothing while it
// runs; the OS's text when the question fails.
std::expected<std::optional<std::int32_t>, std::string> poll_child_exit(std::intptr_t native);
