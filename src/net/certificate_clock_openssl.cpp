#include <openssl/x509_vfy.h>

#include "net/failure_facts.h"

// libcurl documents CURLINFO_SSL_VERIFYRESULT as set by its OpenSSL backend;
// what this relies on beyond that is that the value is OpenSSL's own verify
// result (SSL_get_verify_result), as libcurl 7.88 and 8 fill it, and that
// libcurl sets no verification time, so OpenSSL checks every certificate of
// the chain against the local clock. Seen with libcurl 7.88.1 and OpenSSL 3.0
// (the game runs' certificate tests show it).
bool clock_outside_validity(CURL* easy, const char*) {
    long result = X509_V_OK;
    if (curl_easy_getinfo(easy, CURLINFO_SSL_VERIFYRESULT, &result) != CURLE_OK) return false;
    return result == X509_V_ERR_CERT_NOT_YET_VALID || result == X509_V_ERR_CERT_HAS_EXPIRED;
}
