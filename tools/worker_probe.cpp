// Runs one worker body in the foreground, the way the window would start it,
// and prints what it reported. For tests and for trying a build by hand.
#include <cstdio>
#include <memory>
#include <string_view>

#include "update/update_check.h"

namespace {

int probe_update() {
    auto slot = std::make_shared<UpdateSlot>();
    int redraws = 0;
    check_for_update(slot, [&] { ++redraws; });
    const auto version = slot->load();
    if (version)
        std::printf("available_update: \"%s\"\n", version->c_str());
    else
        std::printf("available_update: none\n");
    std::printf("redraws: %d\n", redraws);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == "update") return probe_update();
    std::fprintf(stderr, "usage: worker-probe update\n");
    return 2;
}
