/*
 * Turns an ended transfer and its libcurl code into the record a run explains the failure from.
 * The code picks the kind, and the kind decides whether the status or the failure text is filled
 * in. The easy handle is queried on the way, so the transfer must still own it.
 */
#include "net/failure_facts.h"

#include "net/url_parts.h"

namespace {

RequestFailure failure_kind(CURLcode code) {
    switch (code) {
        case CURLE_OK: return RequestFailure::Answered;
        // A refused, unreachable or unroutable connection all read as "couldn't connect".
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT: return RequestFailure::NoConnection;
        case CURLE_PEER_FAILED_VERIFICATION: return RequestFailure::CertificateRefused;
        // The engine's stall watch ends a transfer with this code too, so a stalled file counts as
        // timed out.
        case CURLE_OPERATION_TIMEDOUT: return RequestFailure::TimedOut;
        default: return RequestFailure::Other;
    }
}

// The host alone: never a user name, password, port, path or query.
std::string host_of(const char* url) {
    const auto parts = url != nullptr ? url_parts(url) : std::nullopt;
    return parts ? parts->host : std::string();
}

}  // namespace

FailedRequest failed_request(const Transfer& transfer, CURLcode code, bool before_any_answer, bool through_proxy) {
    CURL* easy = transfer.easy.get();
    char* effective = nullptr;
    curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective);
    FailedRequest failed;
    failed.url = transfer.url;
    // Falls back to the address asked for when libcurl gives no effective URL; one that cannot be
    // split leaves the host empty.
    failed.host = host_of(effective != nullptr ? effective : transfer.url.c_str());
    failed.kind = failure_kind(code);
    failed.through_proxy = through_proxy;
    failed.before_any_answer = before_any_answer;
    if (failed.kind == RequestFailure::Answered) {
        failed.status = transfer.status();
    } else {
        failed.failure = transfer.failure_text(code);
    }
    if (failed.kind == RequestFailure::CertificateRefused) {
        failed.clock_outside_validity = clock_outside_validity(easy, transfer.error);
    }
    return failed;
}
