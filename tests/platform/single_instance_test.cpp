#include <gtest/gtest.h>

#include <future>

#include "env_override.h"
#include "hang_guard.h"
#include "platform/single_instance.h"
#include "temp_dir.h"

namespace {

// A later claim finds the first and, on Linux, asks it to come to the front;
// once the first has ended, a claim holds again.
TEST(InstanceClaim, LaterStartFindsTheRunningLauncherAndAsksItToComeToTheFront) {
    TempDir runtime;
    EnvOverride runtime_dir("XDG_RUNTIME_DIR", runtime.path().string().c_str());
    std::promise<void> asked;
    {
        InstanceClaim first("KorvaneClient", [&asked] { asked.set_value(); });
        ASSERT_FALSE(first.running_elsewhere());
        const InstanceClaim later("KorvaneClient", [] { ADD_FAILURE() << "the later start was asked"; });
        EXPECT_TRUE(later.running_elsewhere());
#ifndef _WIN32
        EXPECT_EQ(asked.get_future().wait_for(HANG_GUARD), std::future_status::ready);
#endif
    }
    const InstanceClaim again("KorvaneClient", [] {});
    EXPECT_FALSE(again.running_elsewhere());
}

#ifndef _WIN32
TEST(InstanceClaim, WithoutARuntimeFolderEveryStartRuns) {
    EnvOverride no_runtime_dir("XDG_RUNTIME_DIR", nullptr);
    const InstanceClaim first("KorvaneClient", [] {});
    const InstanceClaim second("KorvaneClient", [] {});
    EXPECT_FALSE(first.running_elsewhere());
    EXPECT_FALSE(second.running_elsewhere());
}
#endif

}  // namespace
