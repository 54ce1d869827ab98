#pragma once

// Whether sign-in uses the identity platform (AAD mode) rather than the
// Microsoft account service; read from the environment on every call.
bool sign_in_aad_mode();
