#include "hanging_lookup.h"

#include <dlfcn.h>
#include <netdb.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
std::atomic<bool> lookup_began{false};
}

bool hanging_lookup_began() { return lookup_began.load(); }

// Linked into a test program, or preloaded into the launcher, this
// getaddrinfo is the one libcurl's resolver thread calls: a lookup of
// HANGING_HOST never answers, as on a line whose name server has gone, and
// one of UNKNOWN_HOST finds nothing; any other name goes to the C library. A preloaded copy tells that the lookup
// began by creating the file named by KORVANE_TEST_LOOKUP_MARKER.
extern "C" int getaddrinfo(const char* node, const char* service, const addrinfo* hints, addrinfo** result) {
    if (node != nullptr && std::strcmp(node, HANGING_HOST) == 0) {
        lookup_began.store(true);
        if (const char* marker = std::getenv("KORVANE_TEST_LOOKUP_MARKER")) {
            if (FILE* file = std::fopen(marker, "w")) std::fclose(file);
        }
        for (;;) pause();
    }
    if (node != nullptr && std::strcmp(node, UNKNOWN_HOST) == 0) return EAI_NONAME;
    using Real = int (*)(const char*, const char*, const addrinfo*, addrinfo**);
    static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "getaddrinfo"));
    return real(node, service, hints, result);
}
