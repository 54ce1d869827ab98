#include "platform/url_opener.h"

#include <cstdlib>
#include <string>

#include "platform/process.h"

namespace {

// $BROWSER (the first of its ":"-separated entries) wins over xdg-open.
std::string opener_program() {
    const char* browser = std::getenv("BROWSER");
    if (browser != nullptr && *browser != '\0') {
        std::string first(browser);
        return first.substr(0, first.find(':'));
    }
    return "xdg-open";
}

}  // namespace

// Started like the game: no descriptor of the launcher but the standard ones
// reaches it, and it is released, not waited for.
bool open_url(const std::string& url) { return start_process(ProcessSpec{opener_program(), {url}, {}}).has_value(); }
