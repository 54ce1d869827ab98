#pragma once
#include <thread>

// Checks of the rules the comments state, in debug and test builds, in the way
// IM_ASSERT guards Dear ImGui's API: a broken rule ends the process with the
// rule's text and where it was broken. Release builds compile them out.
#if defined(KORVANE_CHECK_RULES)
#define KORVANE_CHECK(condition, rule) ((condition) ? void(0) : ::rule_broken(rule, __FILE__, __LINE__))
#else
#define KORVANE_CHECK(condition, rule) ((void)0)
#endif

[[noreturn]] void rule_broken(const char* rule, const char* file, int line);

// Whether the caller runs on the process's first thread: the one that runs
// the window and draws every frame (the GUI thread).
bool on_first_thread();

// Remembers the thread that made it, so the owner's functions can check they
// run on that thread and no other.
class OwnerThread {
public:
    bool is_current() const { return id_ == std::this_thread::get_id(); }

private:
    std::thread::id id_ = std::this_thread::get_id();
};
