#include <curl/curl.h>
#include <gtest/gtest.h>

#include "env_override.h"
#include "net/curl_facts.h"

namespace {

// Everything beyond documented behaviour on the verified versions, nothing
// on one before or after them.
TEST(CurlTuning, OnlyTheVerifiedVersionsGetTheTuning) {
    struct Case {
        unsigned version;
        bool gate;  // and the spare connection, which the gate opens
        bool connect_ahead;
    };
    const Case cases[] = {
        {0x075700, false, false},  // 7.87.0
        {0x075800, true, true},    // 7.88.0
        {0x075801, true, true},    // 7.88.1, Debian 12's
        {0x075900, false, true},   // 7.89.0: PIPEWAIT's behaviour is verified on 7.88 alone
        {0x080E01, false, true},   // 8.14.1, Debian 13's
        {0x080EFF, false, true},
        {0x080F00, false, false},  // 8.15.0
        {0x090000, false, false},
    };
    for (const auto& [version, gate, connect_ahead] : cases) {
        const CurlTuning tuning = curl_tuning(version);
        EXPECT_EQ(tuning.version, version);
        EXPECT_EQ(tuning.gate, gate) << std::hex << version;
        EXPECT_EQ(tuning.spare_connection, gate) << std::hex << version;
        EXPECT_EQ(tuning.connect_ahead, connect_ahead) << std::hex << version;
    }
}

#ifdef KORVANE_TEST_HOOKS
TEST(CurlTuning, VersionIsTheRunningLibcurlsUnlessATestNamesAnother) {
    EXPECT_EQ(running_curl_version(), curl_version_info(CURLVERSION_NOW)->version_num);
    EnvOverride told("KORVANE_TEST_CURL_VERSION", "9.0.0");
    EXPECT_EQ(running_curl_version(), 0x090000u);
}
#endif

}  // namespace
