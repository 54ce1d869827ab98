/*
 * Checks how the launcher reads version metadata: finding the version's address in the manifest,
 * deciding by rules, and turning an argument section into a list with its placeholders filled in.
 * The cases are small JSON texts, many of them malformed on purpose, because they settle which bad
 * entries are passed over and which change the result.
 */
#include <gtest/gtest.h>

#include "game/version_metadata.h"

using nlohmann::json;

namespace {

// `ok` says how `expected` is to be read: as the address when true, as the error text when false.
struct ManifestCase {
    const char* manifest;
    const char* expected;  // url, or the error text
    bool ok;
};

class FindVersionUrl : public testing::TestWithParam<ManifestCase> {};

TEST_P(FindVersionUrl, ReadsTheFirstMatchingEntryOrNamesTheProblem) {
    auto result = find_version_url(json::parse(GetParam().manifest));
    // Has to hold before the texts are compared, or an error text would be measured against an
    // address.
    ASSERT_EQ(result.has_value(), GetParam().ok);
    EXPECT_EQ(result ? *result : result.error(), GetParam().expected);
}

// An entry whose id is missing, a number or "26.1 " with a space is passed over, so the second
// case gets to "d". Once the id matches, the search is over: the url 7 is an error, and "late" is
// not tried.
INSTANTIATE_TEST_SUITE_P(
    Manifests, FindVersionUrl,
    testing::Values(
        ManifestCase{R"({"versions":[{"id":"26.1","url":"a"},{"id":"26.1","url":"b"}]})", "a", true},
        ManifestCase{R"({"versions":[1,{"url":"x"},{"id":26.1},{"id":"26.1 ","url":"c"},{"id":"26.1","url":"d"}]})",
                     "d", true},
        ManifestCase{R"({"versions":{"id":"26.1","url":"a"}})", "Manifest ohne Versionsliste", false},
        ManifestCase{R"([{"id":"26.1","url":"a"}])", "Manifest ohne Versionsliste", false},
        ManifestCase{R"({"versions":[]})", "Version 26.1 nicht im Manifest gefunden.", false},
        ManifestCase{R"({"versions":[{"id":"26.1","url":7},{"id":"26.1","url":"late"}]})",
                     "Versionseintrag ohne URL", false}));

struct RuleCase {
    const char* rules;  // nullptr: no "rules" at all
    const char* os;
    bool allowed;
};

class RulesAllow : public testing::TestWithParam<RuleCase> {};

TEST_P(RulesAllow, LastApplicableRuleDecides) {
    const auto& c = GetParam();
    json rules = c.rules ? json::parse(c.rules) : json();
    // Missing rules are passed as a null pointer, not as a JSON null.
    EXPECT_EQ(rules_allow(c.rules ? &rules : nullptr, c.os), c.allowed) << (c.rules ? c.rules : "no rules");
}

// No rules, or rules that are not a list, allow; an empty list refuses. A rule for another system
// is skipped, so the allow before the osx rule stands on Windows. An os without a readable name
// restricts nothing. A later 7 or {} overturns an earlier allow, and "ALLOW" does not count as
// "allow".
INSTANTIATE_TEST_SUITE_P(
    Rules, RulesAllow,
    testing::Values(
        RuleCase{nullptr, "windows", true},
        RuleCase{R"({"action":"allow"})", "windows", true},
        RuleCase{"[]", "windows", false},
        RuleCase{R"([{"action":"allow"},{"action":"disallow","os":{"name":"osx"}}])", "windows", true},
        RuleCase{R"([{"action":"allow","os":{"name":"windows"}}])", "windows", true},
        RuleCase{R"([{"action":"allow","os":{"name":"windows"}}])", "linux", false},
        RuleCase{R"([{"action":"allow","os":{"name":"linux"}}])", "linux", true},
        RuleCase{R"([{"action":"allow","os":{"arch":"x86"}}])", "windows", true},
        RuleCase{R"([{"action":"allow","os":{"name":5}}])", "windows", true},
        RuleCase{R"([{"action":"allow","features":{"is_demo_user":true}}])", "windows", false},
        RuleCase{R"([{"action":"allow"},7])", "windows", false},
        RuleCase{R"([{"action":"allow"},{}])", "windows", false},
        RuleCase{R"([{"action":"ALLOW"}])", "windows", false},
        RuleCase{R"([{"os":{"name":"windows"}}])", "windows", false}));

TEST(CollectArguments, ExpandsStringsAndAllowedValuesInOrder) {
    // Five strings remain. The 3 inside the list, the object as a value and the bare 42 are
    // dropped without an error, and the osx and features entries are refused by their rules. An
    // entry without rules is taken, and its unknown placeholder stays as written.
    json section = json::parse(R"([
        "--name", "${auth_player_name}",
        {"rules":[{"action":"allow"}], "value":["${a}", 3, "b c"]},
        {"rules":[{"action":"allow","os":{"name":"osx"}}], "value":"--mac"},
        {"rules":[{"action":"allow","features":{"has_custom_resolution":true}}], "value":"--width"},
        {"value":"${unknown}"},
        {"value":{"x":1}},
        42
    ])");
    PlaceholderMap placeholders{{"auth_player_name", "Steve"}, {"a", "A"}};
    EXPECT_EQ(collect_arguments(&section, placeholders, "windows"),
              (std::vector<std::string>{"--name", "Steve", "A", "b c", "${unknown}"}));
    EXPECT_TRUE(collect_arguments(nullptr, placeholders).empty());
    // A section that is an object instead of a list gives no arguments, just as a missing one
    // does.
    json object = json::object();
    EXPECT_TRUE(collect_arguments(&object, placeholders).empty());
}

TEST(ApplyPlaceholders, ReplacesEveryOccurrenceAndKeepsUnknownNames) {
    PlaceholderMap placeholders{{"x", "1"}, {"auth_xuid", ""}, {"path", "C:\\a b"}};
    EXPECT_EQ(apply_placeholders("${x}-${x}${x}", placeholders), "1-11");
    // A known name with an empty value is replaced by nothing, unlike an unknown name, which stays
    // in the text.
    EXPECT_EQ(apply_placeholders("${auth_xuid}", placeholders), "");
    EXPECT_EQ(apply_placeholders("-D=${path}/${y}", placeholders), "-D=C:\\a b/${y}");
    // Without the closing brace this is no placeholder, even though x is known.
    EXPECT_EQ(apply_placeholders("${x", placeholders), "${x");
}

}  // namespace
