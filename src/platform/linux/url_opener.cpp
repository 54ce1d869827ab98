#include "platform/url_opener.h"

#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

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

bool open_url(const std::string& url) {
    const std::string program = opener_program();
    // Fork twice so the opener is adopted by init and never left as a zombie.
    pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        if (fork() == 0) {
            execlp(program.c_str(), program.c_str(), url.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
