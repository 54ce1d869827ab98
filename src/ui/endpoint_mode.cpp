#include "ui/endpoint_mode.h"

#if __has_include("auth/signin_config.h")
#include "auth/signin_config.h"
bool sign_in_aad_mode() { return aad_mode(); }
#else
// The sign-in configuration is not in this build yet: live mode, its default.
bool sign_in_aad_mode() { return false; }
#endif
