/*
 * Pins which texts contained_path accepts as staying below a folder, with backslashes counting as
 * separators too.
 */
#include <gtest/gtest.h>

#include "game/contained_path.h"

namespace {

TEST(ContainedPath, AcceptsPlainRelativePaths) {
    for (const char* text : {"a/b/c.jar", "a\\b.jar", "ab/abcdef", "..a/b..", "x/./y", "29.json"}) {
        auto path = contained_path(text);
        ASSERT_TRUE(path.has_value()) << text;
        EXPECT_EQ(path->string(), text);
    }
}

TEST(ContainedPath, RefusesWhatCouldLeaveTheFolder) {
    for (const char* text : {"", "/etc/passwd", "\\\\server\\share\\x", "\\x", "C:\\x.jar", "c:x", "4:/4:x", "../x", "a/../../x",
                             "a\\..\\..\\x", "..", "a/.."}) {
        EXPECT_FALSE(contained_path(text).has_value()) << text;
    }
    // The explicit length keeps the zero byte in the view; a plain literal would end at "a".
    EXPECT_FALSE(contained_path(std::string_view("a\0b", 3)).has_value());
}

}  // namespace
