#include <gtest/gtest.h>

#include <cstdlib>

#include "net/service_addresses.h"

#ifdef KORVANE_TEST_HOOKS
TEST(ServiceUrl, TestBaseRewritesEveryHttpsAddress) {
    setenv("KORVANE_TEST_SERVICE_BASE", "http://127.0.0.1:9", 1);
    EXPECT_EQ(service_url(VERSION_MANIFEST_URL),
              "http://127.0.0.1:9/piston-meta.mojang.com/mc/game/version_manifest_v2.json");
    EXPECT_EQ(service_url("http://plain.example/x"), "http://plain.example/x");
    unsetenv("KORVANE_TEST_SERVICE_BASE");
    EXPECT_EQ(service_url(VERSION_MANIFEST_URL), std::string(VERSION_MANIFEST_URL));
}
#else
TEST(ServiceUrl, ReleaseBuildKeepsAddresses) {
    setenv("KORVANE_TEST_SERVICE_BASE", "http://127.0.0.1:9", 1);
    EXPECT_EQ(service_url(VERSION_MANIFEST_URL), std::string(VERSION_MANIFEST_URL));
    unsetenv("KORVANE_TEST_SERVICE_BASE");
}
#endif
