#include <gtest/gtest.h>

#include "net/resend_rule.h"

namespace {

// Which failed requests go again: a GET whose sending failed before any answer
// byte came, while resends are left; never a POST, never once an answer began.
TEST(Resends, GoAgainOnlyForUnansweredGetsWhoseSendingFailed) {
    struct Case {
        const char* what;
        bool post;
        int earlier;  // resends already taken
        CURLcode code;
        long header_bytes;
        bool again;
    };
    const Case cases[] = {
        {"send failed on a closed connection", false, 0, CURLE_SEND_ERROR, 0, true},
        {"HTTP/2 framing error after GOAWAY", false, 0, CURLE_HTTP2, 0, true},
        {"the fifth resend", false, 4, CURLE_SEND_ERROR, 0, true},
        {"a sixth resend", false, 5, CURLE_HTTP2, 0, false},
        {"an answer had begun", false, 0, CURLE_SEND_ERROR, 17, false},
        {"receive failed", false, 0, CURLE_RECV_ERROR, 0, false},
        {"timed out", false, 0, CURLE_OPERATION_TIMEDOUT, 0, false},
        {"stopped by the run", false, 0, CURLE_ABORTED_BY_CALLBACK, 0, false},
        {"a POST whose sending failed", true, 0, CURLE_SEND_ERROR, 0, false},
        {"a POST on HTTP/2", true, 0, CURLE_HTTP2, 0, false},
    };
    for (const Case& c : cases) {
        Resends resends = c.post ? Resends::none() : Resends::for_get();
        for (int i = 0; i < c.earlier; ++i) ASSERT_TRUE(resends.take(CURLE_SEND_ERROR, 0)) << c.what;
        EXPECT_EQ(resends.take(c.code, c.header_bytes), c.again) << c.what;
    }
}

// A failure that does not go again uses up none of the resends.
TEST(Resends, RefusedFailuresLeaveTheCountAlone) {
    Resends resends = Resends::for_get();
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(resends.take(CURLE_RECV_ERROR, 0));
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(resends.take(CURLE_SEND_ERROR, 0)) << i;
    EXPECT_FALSE(resends.take(CURLE_SEND_ERROR, 0));
}

}  // namespace
