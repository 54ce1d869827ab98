#include <gtest/gtest.h>

#include "net/json_lookup.h"

TEST(JsonLookup, MissingKeysAndWrongTypesReadAsAbsent) {
    auto doc = nlohmann::json::parse(R"({"a":{"b":"text","n":5,"neg":-2,"f":1.5},"list":[1]})");
    EXPECT_EQ(json_string(doc, {"a", "b"}), "text");
    EXPECT_EQ(json_string(doc, {"a", "n"}), std::nullopt);
    EXPECT_EQ(json_string(doc, {"a", "b", "c"}), std::nullopt);
    EXPECT_EQ(json_string(doc, {"list", "0"}), std::nullopt);
    EXPECT_EQ(json_string(nlohmann::json("x"), {"a"}), std::nullopt);
    EXPECT_EQ(json_unsigned(doc, {"a", "n"}), 5u);
    EXPECT_EQ(json_unsigned(doc, {"a", "neg"}), std::nullopt);
    EXPECT_EQ(json_unsigned(doc, {"a", "f"}), std::nullopt);
    EXPECT_EQ(json_unsigned(doc, {"a", "b"}), std::nullopt);
    EXPECT_EQ(json_at(doc, {}), &doc);
}
