#include "core/rule_check.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Set while the program's globals are made, before main() runs: on the
// process's first thread.
const std::thread::id first_thread = std::this_thread::get_id();

}  // namespace

void rule_broken(const char* rule, const char* file, int line) {
    std::fprintf(stderr, "Rule broken: %s (%s:%d)\n", rule, file, line);
    std::abort();
}

bool on_first_thread() { return std::this_thread::get_id() == first_thread; }
