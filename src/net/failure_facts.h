#pragma once
#include <curl/curl.h>

#include "net/failed_request.h"
#include "net/transfer.h"

// The facts of a transfer that ended with `code` (CURLE_OK: answered, with a
// status outside 200..299), read off its handle before it goes.
FailedRequest failed_request(const Transfer& transfer, CURLcode code, bool before_any_answer, bool through_proxy);

// For a transfer refused for its certificate: whether the TLS library refused
// it because the local time lies outside a certificate's validity. Defined by
// the file of the build's TLS library.
bool clock_outside_validity(CURL* easy, const char* error_text);
