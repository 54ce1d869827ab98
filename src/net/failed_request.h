#pragma once
#include <string>

// What a client knows of one of its requests that failed or was answered
// outside 200..299, in the terms a run needs to explain the failure to the
// player (the libcurl codes stay inside the client).

enum class RequestFailure {
    Answered,            // the server answered, with a status outside 200..299
    NoConnection,        // the host's name not found, the connection refused or the network unreachable
    CertificateRefused,  // the server's certificate did not verify
    TimedOut,            // the total limit, the connect limit or the stall limit ran out
    Other,               // any other transport failure, a stopped run's among them
};

struct FailedRequest {
    std::string url;   // as asked for
    std::string host;  // of the address it ended at, after any redirect: the name alone
    RequestFailure kind = RequestFailure::Other;
    long status = 0;                      // Answered: the status
    std::string failure;                  // otherwise: the text the request failed with
    bool through_proxy = false;           // its route went through a proxy
    bool before_any_answer = false;       // no request of the client had been answered when it ended
    bool clock_outside_validity = false;  // CertificateRefused: the local time lies outside a certificate's validity
};
