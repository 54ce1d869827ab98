#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "core/os_error.h"
#include "event_record.h"
#include "game/assets.h"
#include "game_fake_services.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class InstallAssets : public testing::Test {
protected:
    json version_with_index(const json& index, const char* id = "29") {
        services.serve("/index.json", index.dump());
        json version = {{"assetIndex", {{"url", services.base() + "/index.json"}}}};
        if (id != nullptr) version["assetIndex"]["id"] = id;
        return version;
    }
    std::expected<std::string, std::string> install(const json& version) {
        return install_assets(client, version, dir.path(), services.base() + "/objects", sender);
    }
    std::vector<float> progress_values() {
        std::vector<float> values;
        for (const auto& event : drain_all(receiver)) {
            if (auto* progress = std::get_if<event::Progress>(&event)) values.push_back(progress->value);
        }
        return values;
    }

    TempDir dir;
    GameFakeServices services;
    HttpClient client = std::move(*http_client(INSTALL_TIMEOUT));
    std::pair<EventSender, EventReceiver> channel = make_event_channel();
    EventSender& sender = channel.first;
    EventReceiver& receiver = channel.second;
};

TEST_F(InstallAssets, SendsProgressForEveryFortiethObject) {
    json objects = json::object();
    for (int i = 0; i < 81; ++i) {
        char hash[41];
        std::snprintf(hash, sizeof hash, "%040d", i);
        char name[16];
        std::snprintf(name, sizeof name, "n%03d", i);
        objects[name] = {{"hash", hash}};
        services.serve(std::string("/objects/00/") + hash, "x");
    }
    objects["n000"] = {{"size", 3}};  // the first member, without a hash, still counts
    ASSERT_TRUE(install(version_with_index({{"objects", objects}})));
    auto values = progress_values();
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0], 0.35f);
    EXPECT_EQ(values[1], 0.35f + 0.5f * 40.0f / 81.0f);
    EXPECT_EQ(values[2], 0.35f + 0.5f * 80.0f / 81.0f);
    EXPECT_NEAR(values[1], 0.597, 0.001);
    EXPECT_NEAR(values[2], 0.844, 0.001);
    EXPECT_EQ(services.requested_paths().size(), 1u + 80u);
}

TEST_F(InstallAssets, StoresObjectsByHashAndFetchesEachHashOnce) {
    const std::string hash = "ab34567890abcdef1234567890abcdef12345678";
    services.serve("/objects/ab/" + hash, "sound");
    json index = {{"objects",
                   {{"a/one.ogg", {{"hash", hash}}}, {"b/two.ogg", {{"hash", hash}}}, {"c/bad", {{"hash", "a"}}}}}};
    auto name = install(version_with_index(index, nullptr));
    ASSERT_TRUE(name) << name.error();
    EXPECT_EQ(*name, "legacy");
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "assets/indexes/legacy.json"));
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "assets/objects/ab" / hash));
    EXPECT_EQ(services.server().count("/objects/ab/" + hash), 1u);
}

TEST_F(InstallAssets, StoredIndexIsUsedAsFound) {
    fs::create_directories(dir.path() / "assets/indexes");
    std::ofstream(dir.path() / "assets/indexes/29.json") << R"({"objects":{}})";
    auto version = version_with_index({{"objects", {{"x", {{"hash", "ffff"}}}}}});
    ASSERT_TRUE(install(version));
    EXPECT_TRUE(services.requested_paths().empty());
}

TEST_F(InstallAssets, ReportsUnusableIndexesAndNames) {
    EXPECT_EQ(install(json{{"assetIndex", {{"id", "29"}}}}).error(), "Asset-Index ohne URL");
    EXPECT_EQ(install(version_with_index(json::object(), "../../escape")).error(),
              "Ungültiger Asset-Index-Name: ../../escape");
    EXPECT_TRUE(services.requested_paths().empty());

    services.serve("/broken.json", "{\"objects\": {} } trailing");
    json broken = {{"assetIndex", {{"id", "broken"}, {"url", services.base() + "/broken.json"}}}};
    auto parse_failure = install(broken);
    ASSERT_FALSE(parse_failure);
    EXPECT_NE(parse_failure.error().find("parse error"), std::string::npos) << parse_failure.error();

    services.serve("/latin1.json", "{\"objects\": {\"\xe9\": 1}}");
    json latin1 = {{"assetIndex", {{"id", "latin1"}, {"url", services.base() + "/latin1.json"}}}};
    EXPECT_EQ(install(latin1).error(), os_error_text(std::make_error_code(std::errc::illegal_byte_sequence)));
}

TEST_F(InstallAssets, HashesThatWouldLeaveTheObjectsFolderArePassedOver) {
    json index = {{"objects", {{"a", {{"hash", "../../../outside"}}}, {"b", {{"hash", "..\\..\\x"}}}}}};
    ASSERT_TRUE(install(version_with_index(index)));
    EXPECT_EQ(services.requested_paths().size(), 1u);  // the index only
    EXPECT_EQ(progress_values(), std::vector<float>{0.35f});
}

}  // namespace
