#include <gtest/gtest.h>

#include "core/run_stop.h"
#include "hanging_lookup.h"
#include "net/http_client.h"
#include "stop_run.h"

namespace {

// A stop during a name lookup that never answers: the request ends and the
// client goes without waiting for the resolver thread (which stays behind).
TEST(HttpClientStop, EndsARequestWhoseNameLookupNeverAnswers) {
    std::expected<HttpResponse, std::string> looked_up;
    auto outcome = stop_when(
        [&](std::stop_token stop) {
            auto client = http_client(SIGNIN_TIMEOUT, std::move(stop));
            ASSERT_TRUE(client) << client.error();
            looked_up = client->get("https://" + std::string(HANGING_HOST) + "/feed");
        },
        hanging_lookup_began);

    EXPECT_TRUE(outcome.reached);
    ASSERT_FALSE(looked_up);
    EXPECT_EQ(looked_up.error(), RUN_STOPPED);
}

}  // namespace
