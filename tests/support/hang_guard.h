#pragma once
#include <chrono>

// How long a test waits for something that comes on every machine before it
// gives up: a guard against a hang, never part of a verdict. A loaded machine
// takes tens of seconds for what an idle one does in one (under Wine every
// socket wait goes through the one wineserver), so the guard is generous.
inline constexpr std::chrono::seconds HANG_GUARD{120};
