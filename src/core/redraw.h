#pragma once
#include <functional>

// Asks the window for a new frame; callable from any thread. The window fills
// it with the toolkit's cross-thread wake-up; tests with a counter.
using RedrawHandle = std::function<void()>;
