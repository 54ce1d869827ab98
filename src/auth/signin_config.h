#pragma once
#include <string>

// Which Microsoft endpoints, client id, tenant and scope the sign-in flows use.
// Read from the environment each time they are asked for; nothing is cached.
//
// A variable counts as set when it exists, is valid Unicode and is not blank;
// its value is then used as it is, untrimmed.

std::string ms_tenant();     // KORVANE_MS_TENANT, else "consumers"
std::string ms_client_id();  // KORVANE_MS_CLIENT_ID, else the launcher's own id

// The identity platform (AAD) instead of the Microsoft account service: when
// KORVANE_MS_MODE is "aad" or "azure" (any ASCII case, whole value), or when
// it is not set and a client id is.
bool aad_mode();

// Addresses by the current mode, passed through service_url().
std::string token_endpoint();
std::string device_code_endpoint();
std::string authorize_endpoint();  // always the identity platform's

std::string signin_scope();
