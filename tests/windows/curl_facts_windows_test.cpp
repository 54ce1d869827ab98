// The fact of net/curl_facts.h that only the Windows build has, on libcurl
// alone, against the nginx of https_site.sh, whose certificate names both
// localhost and 127.0.0.1.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "raw_curl.h"

namespace {

TEST(CurlFacts, SchannelMatchesOnlyDnsNames) {
    const char* named = std::getenv("KORVANE_HTTPS_SITE");
    ASSERT_NE(named, nullptr);
    const std::filesystem::path site = named;
    int port = 0;
    std::ifstream(site / "port") >> port;
    ASSERT_GT(port, 0);
    const auto fetch = [&](const std::string& host) {
        RawEasy easy = raw_get("https://" + host + ":" + std::to_string(port) + "/", site / "ca.pem");
        return curl_easy_perform(easy.get());
    };
    EXPECT_EQ(fetch("localhost"), CURLE_OK);
    EXPECT_EQ(fetch("127.0.0.1"), CURLE_PEER_FAILED_VERIFICATION)
        << "SCHANNEL_MATCHES_ONLY_DNS_NAMES: the address the certificate names was matched";
}

}  // namespace
