#pragma once
#include <span>

// Fills the bytes from the operating system's cryptographic random source
// (getrandom on Linux, BCryptGenRandom on Windows); false when it fails.
bool fill_os_random(std::span<unsigned char> bytes);
