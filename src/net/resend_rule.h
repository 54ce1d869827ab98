#pragma once
#include <curl/curl.h>

// Whether a request that failed before the server processed it is sent again:
// sending failed and not one byte of an answer came. The connection was one
// kept from earlier requests, which the server had meanwhile closed (HTTP/1.1)
// or sent a GOAWAY on (HTTP/2, idle or at its request limit), or a new one the
// server closed as idle before the request reached it. libcurl sends such a
// request again itself only in some of these cases; in the others it fails
// with one of the codes taken here, before any answer came
// (UNPROCESSED_GET_FAILS_AS_A_SEND_ERROR_WITHOUT_AN_ANSWER in curl_facts.h).
// The rule is safe on any libcurl: a failure it does not know is never sent
// again. libcurl never hands the failed connection to a request again (it
// closes it, or marks it closing after a GOAWAY), so the request goes on
// another kept connection or a new one. A
// new one is not forced (CURLOPT_FRESH_CONNECT): that would cost a handshake
// per resend, and the GETs one GOAWAY refused could no longer share one new
// HTTP/2 connection.
class Resends {
public:
    // A GET goes again at most 5 times, as many retries as libcurl allows a
    // request of its own.
    static Resends for_get();
    // A POST never does: the server may have acted on it before its body failed.
    static Resends none();

    // Whether a request that ended with `code`, after `header_bytes` bytes of an
    // answer, is sent again; a resend it allows is counted.
    bool take(CURLcode code, long header_bytes);

private:
    explicit Resends(int left) : left_(left) {}
    int left_;
};
