#include <cstring>

#include "net/failure_facts.h"

// libcurl's Schannel backend gives no verify result, only its error text.
// Against the embedded roots (a CA blob) libcurl 7.88 checks the chain itself
// and names CERT_TRUST_IS_NOT_TIME_VALID when a certificate's validity does
// not hold the local time (seen under Wine, tests/net/tls_windows_test.cpp);
// Windows' own check in the handshake reports SEC_E_CERT_EXPIRED, and its
// chain policy CERT_E_EXPIRED.
bool clock_outside_validity(CURL*, const char* error_text) {
    for (const char* sign : {"CERT_TRUST_IS_NOT_TIME_VALID", "SEC_E_CERT_EXPIRED", "CERT_E_EXPIRED"}) {
        if (std::strstr(error_text, sign) != nullptr) return true;
    }
    return false;
}
