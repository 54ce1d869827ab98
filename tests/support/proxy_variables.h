#pragma once
#include "env_override.h"

// Every proxy variable libcurl reads, cleared for the life of the object, so
// a test decides the proxy whatever the machine has set.
struct ProxyVariablesCleared {
    EnvOverride variables[7] = {{"http_proxy", nullptr}, {"https_proxy", nullptr}, {"HTTPS_PROXY", nullptr},
                                {"all_proxy", nullptr},  {"ALL_PROXY", nullptr},   {"no_proxy", nullptr},
                                {"NO_PROXY", nullptr}};
};
