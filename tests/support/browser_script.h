#pragma once
#include <filesystem>
#include <string>

#include "env_override.h"

// A stand-in for the user's browser, installed as $BROWSER for the life of the
// object, so the launcher's real URL opener starts it. The script records the
// address it was given in opened_url(), finds the loopback port and state of a
// sign-in address in $port and $state, runs `body` (bash; `localhost_request
// TEXT FILE` sends raw request text to the loopback server and saves the
// answer), and marks itself done.
class BrowserScript {
public:
    BrowserScript(const std::filesystem::path& folder, const std::string& body);

    // Waits until the script has finished (at most 30 s); false if it has not.
    bool wait_until_done() const;
    std::string opened_url() const;
    // The text saved by the body under `name` in the folder.
    std::string saved(const std::string& name) const;

private:
    std::filesystem::path folder_;
    EnvOverride browser_;
};
