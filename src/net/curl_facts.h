#pragma once

// What the launcher relies on in libcurl beyond its documentation, each fact
// with the libcurl versions it was verified on, and the tuning that the
// version of the libcurl the process runs on allows. The facts of the engine
// were verified on 7.88.0 through 8.14.x, 7.88 on Debian 12 and 8.14 by the
// run of the test suite on Debian 13, unless a fact names a narrower range.
// Each fact has a test of its own named after it
// (tests/net/curl_facts_test.cpp; Schannel's in tests/windows), which fails
// with the fact's name where a libcurl of its range behaves otherwise, and is
// skipped outside its range. Outside a fact's range the client turns off what
// depends on it and runs on documented behaviour alone: it installs the same
// files, only slower.
struct CurlFact {
    unsigned first;  // the versions it was verified on, as CURL_VERSION_NUM (0xXXYYZZ)
    unsigned last;
};
inline constexpr CurlFact VERIFIED_CURL{0x075800, 0x080EFF};

// With CURLOPT_PIPEWAIT, a transfer waits for a connection being set up to a
// host only while libcurl does not know whether the host multiplexes. Once a
// connection to it has negotiated HTTP/2, a transfer that finds no
// connection taking another stream (the current one is full, or has had a
// GOAWAY at the server's request limit) opens one of its own, even while
// another transfer's new connection to the host is still being set up.
// libcurl 8.14 (Debian 13) does not: its transfer waits for that connection,
// as the gate would make it, so there the gate is left off.
inline constexpr CurlFact PIPEWAIT_WAITS_ONLY_WHILE_MULTIPLEXING_IS_UNKNOWN{0x075800, 0x0758FF};

// A refusal from CURLOPT_SOCKOPTFUNCTION (CURL_SOCKOPT_ERROR) ends the
// transfer before its socket connects, so nothing reaches the server, and the
// same easy handle can be added to the multi handle again later. The
// documentation names CURLE_COULDNT_CONNECT; 7.88 reports
// CURLE_ABORTED_BY_CALLBACK. Only the failure itself is relied on.
inline constexpr CurlFact REFUSED_SOCKET_ENDS_THE_TRANSFER_BEFORE_IT_CONNECTS = VERIFIED_CURL;

// Of the connections to a host that take another stream, libcurl chooses
// the one it made first: a connection opened after it with
// CURLOPT_FRESH_CONNECT carries nothing but its opener's request until the
// older one stops taking requests.
inline constexpr CurlFact OLDEST_CONNECTION_IS_CHOSEN_WHILE_IT_TAKES_REQUESTS = VERIFIED_CURL;

// A transfer that CURLOPT_PREREQFUNCTION aborts (CURL_PREREQFUNC_ABORT) ends
// before its request goes, and leaves its HTTP/2 connection in the cache, so
// the next transfer to the host goes on it.
inline constexpr CurlFact ABORTED_PRE_REQUEST_KEEPS_ITS_HTTP2_CONNECTION = VERIFIED_CURL;

// A GET that a server ends before processing it (a GOAWAY at its request
// limit, a kept connection it has closed) is either sent again by libcurl
// itself (over HTTP/1.1 when the server closed the kept connection after
// reading the request; an HTTP/2 stream a GOAWAY refused) or fails with
// CURLE_SEND_ERROR or CURLE_HTTP2 before one byte of an answer came (7.88:
// CURLE_SEND_ERROR for a GET on a kept HTTP/1.1 connection the server had
// closed as idle), never with another code. The resend rule (resend_rule.h)
// sends those two again; it is safe on any version, since a failure it does
// not know is never sent again.
inline constexpr CurlFact UNPROCESSED_GET_FAILS_AS_A_SEND_ERROR_WITHOUT_AN_ANSWER = VERIFIED_CURL;

// libcurl counts its own resends (above) on the easy handle and never resets
// the count after a success: a handle used for request after request fails
// with "Connection died, tried 5 times before giving up" once five resends
// have come over all of them. Every request gets a fresh handle, which is
// right on any version.
inline constexpr CurlFact RESENDS_ARE_COUNTED_PER_HANDLE_ACROSS_REQUESTS = VERIFIED_CURL;

// With the OpenSSL backend, CURLINFO_SSL_VERIFYRESULT after a refused
// certificate is OpenSSL's own verify result (an X509_V_ERR_* code), checked
// against the local clock: a certificate that is not valid at the
// computer's date gives X509_V_ERR_CERT_NOT_YET_VALID or
// X509_V_ERR_CERT_HAS_EXPIRED. libcurl documents only that the value is set.
// The hint that names a wrong clock relies on it (certificate_clock_openssl.cpp);
// on another value it gives the hint for any other refused certificate.
inline constexpr CurlFact VERIFY_RESULT_IS_OPENSSLS = VERIFIED_CURL;

// Schannel, the TLS of the Windows build, matches the host a transfer asks
// for only against the DNS names of the server's certificate, never its IP
// addresses: the Windows tests reach their servers as localhost. Only the
// tests rely on it, and only the Windows build's libcurl was verified.
inline constexpr CurlFact SCHANNEL_MATCHES_ONLY_DNS_NAMES{0x075800, 0x0758FF};

// Whether the fact was verified on the libcurl version (CURL_VERSION_NUM form).
constexpr bool holds(const CurlFact& fact, unsigned version) { return version >= fact.first && version <= fact.last; }

// What a client does beyond documented libcurl behaviour, by the libcurl it runs on.
struct CurlTuning {
    unsigned version = 0;           // as curl_version_info gives it (CURL_VERSION_NUM form)
    bool gate = false;              // the connection gate (connection_gate.h)
    bool spare_connection = false;  // the gate's next connection opened ahead after a GOAWAY
    bool connect_ahead = false;     // HttpClient::connect_ahead sets a connection up
};
CurlTuning curl_tuning(unsigned version);

// The version of the libcurl this process runs on, read once. A build with
// test hooks takes it from KORVANE_TEST_CURL_VERSION ("9.0.0") when set, so a
// test can make a client believe it runs on another version.
unsigned running_curl_version();
