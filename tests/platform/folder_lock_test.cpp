#include <gtest/gtest.h>

#include "platform/folder_lock.h"
#include "temp_dir.h"

namespace {

// The second lock opens the file anew, as another process does.
TEST(FolderLock, HeldLockRefusesAnotherUntilItEnds) {
    TempDir dir;
    {
        auto first = lock_folder(dir.path());
        ASSERT_TRUE(first);
        auto second = lock_folder(dir.path());
        ASSERT_FALSE(second);
        EXPECT_EQ(second.error(), FolderLockRefusal::HeldElsewhere);
        FolderLock moved = std::move(*first);  // still held by the moved-to lock
        EXPECT_FALSE(lock_folder(dir.path()));
    }
    EXPECT_TRUE(lock_folder(dir.path()));
    EXPECT_EQ(lock_folder(dir.path() / "missing").error(), FolderLockRefusal::Failed);
}

}  // namespace
