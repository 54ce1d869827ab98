/*
 * Tells from the transfer's verify result whether a certificate was refused for its dates; a
 * result that cannot be read counts as no.
 */
#include <openssl/x509_vfy.h>

#include "net/failure_facts.h"

// The verify result is OpenSSL's (VERIFY_RESULT_IS_OPENSSLS, curl_facts.h).
bool clock_outside_validity(CURL* easy, const char*) {
    long result = X509_V_OK;
    if (curl_easy_getinfo(easy, CURLINFO_SSL_VERIFYRESULT, &result) != CURLE_OK) return false;
    return result == X509_V_ERR_CERT_NOT_YET_VALID || result == X509_V_ERR_CERT_HAS_EXPIRED;
}
