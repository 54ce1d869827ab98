#pragma once
#include <functional>
#include <memory>
#include <string>

// The launcher runs once per user. The first start claims it until the
// process ends; a later start finds the claim held, asks the running
// launcher's window to come to the front and is told to exit. On Linux the
// claim is a lock in $XDG_RUNTIME_DIR and the ask a message on a socket
// beside it, which the running launcher answers by calling `come_to_front`
// on a thread of the claim's own; on Windows a named mutex, and the later
// start brings the window with the given title forward itself. Where no
// claim can be made (no runtime folder), every start runs.
class InstanceClaim {
public:
    InstanceClaim(const std::string& window_title, std::function<void()> come_to_front);
    ~InstanceClaim();
    InstanceClaim(const InstanceClaim&) = delete;
    InstanceClaim& operator=(const InstanceClaim&) = delete;

    // Another launcher holds the claim and has been asked to come to the front.
    bool running_elsewhere() const { return running_elsewhere_; }

private:
    struct Held;
    std::unique_ptr<Held> held_;
    bool running_elsewhere_ = false;
};
