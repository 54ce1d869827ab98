/*
 * Maps a libcurl version to the optional client behaviour verified on it, and finds the version in
 * use.
 */
#include "net/curl_facts.h"

#include <curl/curl.h>

#include <cstdio>
#include <cstdlib>

CurlTuning curl_tuning(unsigned version) {
    // Both facts must hold: 8.14.0 is 0x080E00, past the first one's 0x0758FF, so gate and
    // spare_connection are off there while connect_ahead stays on.
    const bool gate = holds(PIPEWAIT_WAITS_ONLY_WHILE_MULTIPLEXING_IS_UNKNOWN, version) &&
                      holds(REFUSED_SOCKET_ENDS_THE_TRANSFER_BEFORE_IT_CONNECTS, version);
    return CurlTuning{.version = version,
                      .gate = gate,
                      .spare_connection = gate && holds(OLDEST_CONNECTION_IS_CHOSEN_WHILE_IT_TAKES_REQUESTS, version),
                      .connect_ahead = holds(ABORTED_PRE_REQUEST_KEEPS_ITS_HTTP2_CONNECTION, version)};
}

unsigned running_curl_version() {
#ifdef KORVANE_TEST_HOOKS
    if (const char* told = std::getenv("KORVANE_TEST_CURL_VERSION")) {
        unsigned major = 0, minor = 0, patch = 0;
        // "7.88.1" becomes 0x075801; text that does not give three numbers falls through to the
        // library's own version.
        if (std::sscanf(told, "%u.%u.%u", &major, &minor, &patch) == 3) return major << 16 | minor << 8 | patch;
    }
#endif
    static const unsigned version = curl_version_info(CURLVERSION_NOW)->version_num;
    return version;
}
