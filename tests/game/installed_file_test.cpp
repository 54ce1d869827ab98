/*
 * Pins how place_file brings bytes to a path: new bytes pass through a neighbour named ".part"
 * that is gone afterwards, while a target already holding the same bytes is left untouched.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/whole_file.h"
#include "game/installed_file.h"
#include "platform/file_writer.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(PlaceFile, ReplacesTheFileThroughItsPartName) {
    TempDir dir;
    const fs::path jar = dir.path() / "lwjgl.dll";
    ASSERT_TRUE(write_whole_file(jar, "old"));
    ASSERT_TRUE(place_file(jar, "new, longer", steady_poll_clock()));
    EXPECT_EQ(read_whole_file(jar), "new, longer");
    EXPECT_FALSE(fs::exists(dir.path() / "lwjgl.dll.part"));
    // A path ending in a separator has no file name, so there is nothing to put ".part" behind and
    // "download" stands in.
    EXPECT_EQ(part_path(dir.path() / ""), dir.path() / "download.part");
}

// A folder under the ".part" name makes any write fail, so a success shows
// nothing was written.
TEST(PlaceFile, AFileThatHoldsTheBytesAlreadyIsNotWritten) {
    TempDir dir;
    const fs::path jar = dir.path() / "lwjgl.dll";
    ASSERT_TRUE(write_whole_file(jar, "same"));
    fs::create_directory(dir.path() / "lwjgl.dll.part");
    EXPECT_TRUE(place_file(jar, "same", steady_poll_clock()));
    // Same length, one byte different: the contents are compared, not only the sizes.
    const auto other = place_file(jar, "sam3", steady_poll_clock());
    ASSERT_FALSE(other);
    EXPECT_NE(other.error().find("(os error "), std::string::npos) << other.error();
    EXPECT_EQ(read_whole_file(jar), "same");
}

}  // namespace
