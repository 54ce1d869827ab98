/*
 * Runs install_assets against a fake server and a temporary folder, then checks the files on disk,
 * the requests made, the progress events and the error texts. A test serves an index and its
 * objects, builds a version description that points at the index, runs the stage, and drains the
 * event channel. Objects may finish in any order, but progress and the reported failure follow the
 * order of the index, and several tests depend on that difference. Tests that hand the pool their
 * own replace function destroy the pool before the state that function captures goes out of scope.
 */
#include <gtest/gtest.h>

#include <optional>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>

#include "core/os_error.h"
#include "event_record.h"
#include "eventually.h"
#include "game/download_pool.h"
#include "game/assets.h"
#include "game_fake_services.h"
#include "stage_fixture.h"
#include "core/hex_text.h"
#include "platform/file_replace.h"
#include "platform/sha1.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class InstallAssets : public StageFixture {
protected:
    // Puts the index on the server and returns a version description pointing at it. No checksum
    // is stated, so an index already stored under the same id is kept. A null `id` leaves that
    // member out, and the stage then falls back to the name "legacy".
    json version_with_index(const json& index, const char* id = "29") {
        services.serve("/index.json", index.dump());
        json version = {{"assetIndex", {{"url", services.base() + "/index.json"}}}};
        if (id != nullptr) version["assetIndex"]["id"] = id;
        return version;
    }
    std::expected<std::string, std::string> install(const json& version) {
        return install_assets(fresh_pool(), version, dir.path(), services.base() + "/objects", sender);
    }
    // n objects named "n000"… whose bytes are "object 0", "object 1", …, each
    // served under its SHA-1; returns their hashes.
    std::vector<std::string> serve_numbered_objects(json& objects, std::size_t n) {
        std::vector<std::string> hashes;
        for (std::size_t i = 0; i < n; ++i) {
            const std::string bytes = "object " + std::to_string(i);
            const std::string hash = hex_text(*sha1(bytes));
            // The keys of a JSON object sort as text, so the zero padding keeps index order equal
            // to numeric order: "n009" comes before "n010". Up to 1000 objects, position i in the
            // returned hashes is therefore position i in the index.
            char name[16];
            std::snprintf(name, sizeof name, "n%03zu", i);
            objects[name] = {{"hash", hash}};
            services.serve("/objects/" + object_path(hash), bytes);
            hashes.push_back(hash);
        }
        return hashes;
    }
    // The first two digits name the subfolder, so a hash "ab12…" gives "ab/ab12…", both on the
    // server and on disk.
    static std::string object_path(const std::string& hash) { return hash.substr(0, 2) + "/" + hash; }
    fs::path object_file(const std::string& hash) const { return dir.path() / "assets/objects" / object_path(hash); }
    // Empties the channel, so a second call gives only what was sent since the first. Events other
    // than progress are dropped.
    std::vector<float> progress_values() {
        std::vector<float> values;
        for (const auto& event : drain_all(receiver)) {
            if (auto* progress = std::get_if<event::Progress>(&event)) values.push_back(progress->value);
        }
        return values;
    }
};

// With 81 members, progress goes out at positions 0, 40 and 80, as 0.35 plus half the share
// already passed: 0.35, then 0.35 + 0.5 * 40/81 = 0.597, then 0.844.
TEST_F(InstallAssets, SendsProgressForEveryFortiethObject) {
    json objects = json::object();
    serve_numbered_objects(objects, 81);
    objects["n000"] = {{"size", 3}};  // the first member, without a hash, still counts
    ASSERT_TRUE(install(version_with_index({{"objects", objects}})));
    auto values = progress_values();
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0], 0.35f);
    EXPECT_EQ(values[1], 0.35f + 0.5f * 40.0f / 81.0f);
    EXPECT_EQ(values[2], 0.35f + 0.5f * 80.0f / 81.0f);
    EXPECT_NEAR(values[1], 0.597, 0.001);
    EXPECT_NEAR(values[2], 0.844, 0.001);
    // One request for the index and one for each of the 80 members that still have a hash.
    EXPECT_EQ(services.requested_paths().size(), 1u + 80u);
}

TEST_F(InstallAssets, ProgressWaitsForAStalledObjectWhileLaterOnesComplete) {
    const std::size_t n = 121;
    const std::size_t stalled = 45;
    json objects = json::object();
    std::vector<fs::path> files;
    const auto hashes = serve_numbered_objects(objects, n);
    for (const auto& hash : hashes) files.push_back(object_file(hash));
    services.stall("/objects/" + object_path(hashes[stalled]));
    const json version = version_with_index({{"objects", objects}});
    std::expected<std::string, std::string> result;
    // The install does not return while the object is stalled, so it runs on its own thread and
    // leaves this one free to watch the folder and release the server.
    std::thread run([&] { result = install(version); });

    std::vector<float> while_stalled;
    // Each poll adds to `while_stalled`, because draining removes the events from the channel. The
    // poll ends only when every other file exists and two values have arrived, since files and
    // events need not show up together.
    const bool others_done = eventually([&] {
        for (float value : progress_values()) while_stalled.push_back(value);
        for (std::size_t i = 0; i < n; ++i) {
            if (i != stalled && !fs::exists(files[i])) return false;
        }
        return while_stalled.size() >= 2;
    });
    // One more drain before the release, so that a value sent too early, such as the one for
    // position 80, would still end up in the list and fail the comparison.
    for (float value : progress_values()) while_stalled.push_back(value);
    const bool stalled_missing = !fs::exists(files[stalled]);
    services.release();
    run.join();

    // The checks wait until the thread is joined: an ASSERT that returned earlier would destroy a
    // joinable std::thread, which ends the process.
    EXPECT_TRUE(others_done);
    EXPECT_TRUE(stalled_missing);
    EXPECT_EQ(while_stalled, (std::vector<float>{0.35f, 0.35f + 0.5f * 40.0f / 121.0f}));
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(progress_values(), (std::vector<float>{0.35f + 0.5f * 80.0f / 121.0f, 0.35f + 0.5f * 120.0f / 121.0f}));
    EXPECT_TRUE(fs::is_regular_file(files[stalled]));
}

// A virus scanner holds one fresh object in the middle: its move is refused
// once, and it lets go only when every other object has its name, which
// comes only if the others go on while it is held. The run reports as a
// plain run does.
TEST_F(InstallAssets, HeldObjectWaitsOnItsOwnWhileTheOthersCompleteAndTheRunReportsAsAPlainOne) {
    const std::size_t n = 121;
    const std::size_t held = 60;
    json objects = json::object();
    const auto hashes = serve_numbered_objects(objects, n);
    const json version = version_with_index({{"objects", objects}});
    // A run with no interference supplies the expected events. The second run uses a folder of its
    // own, so nothing from this one is already in place there.
    ASSERT_TRUE(install(version));
    const auto plain = describe_all(drain_all(receiver));

    TempDir held_dir;
    const auto held_file = [&](std::size_t i) { return held_dir.path() / "assets/objects" / object_path(hashes[i]); };
    int tries = 0;
    bool others_in_place = false;
    const ReplaceTry scanner = [&](const fs::path& from, const fs::path& to) -> std::expected<void, ReplaceRefusal> {
        // The count goes up only for the held destination, because && skips tries++ for other
        // files. The first try is refused as busy; a later one finds the count above zero and
        // falls through to the wait below.
        if (to == held_file(held) && tries++ == 0) {
            return std::unexpected(ReplaceRefusal{std::make_error_code(std::errc::device_or_resource_busy), true});
        }
        if (to == held_file(held)) {
            // The retry itself blocks here until the other 120 files exist. If the pool held them
            // back during the retry, this wait would run out and leave `others_in_place` false.
            others_in_place = eventually([&] {
                for (std::size_t i = 0; i < n; ++i) {
                    if (i != held && !fs::exists(held_file(i))) return false;
                }
                return true;
            });
        }
        return try_replace_file(from, to);
    };
    auto name = install_assets(pool_.emplace(client, scanner), version, held_dir.path(), services.base() + "/objects",
                               sender);
    pool_.reset();  // its threads use the scanner
    ASSERT_TRUE(name) << name.error();
    EXPECT_GE(tries, 2);
    EXPECT_TRUE(others_in_place) << "the other objects stood still while one was held";
    EXPECT_TRUE(fs::is_regular_file(held_file(held)));
    EXPECT_EQ(describe_all(drain_all(receiver)), plain);
}

// A move that fails ends the stage with the system's text, as the first
// failing object in list order, though later ones go on meanwhile.
TEST_F(InstallAssets, ObjectThatCannotTakeItsNameEndsTheStageWithTheSystemsText) {
    json objects = json::object();
    const auto hashes = serve_numbered_objects(objects, 81);
    const fs::path refused = object_file(hashes[50]);
    const ReplaceTry refusing = [&](const fs::path& from, const fs::path& to) -> std::expected<void, ReplaceRefusal> {
        // Only the error code is given here, unlike the busy refusal in the test above, and the
        // stage fails with it.
        if (to == refused) return std::unexpected(ReplaceRefusal{std::make_error_code(std::errc::permission_denied)});
        return try_replace_file(from, to);
    };
    auto name = install_assets(pool_.emplace(client, refusing), version_with_index({{"objects", objects}}), dir.path(),
                               services.base() + "/objects", sender);
    pool_.reset();  // its threads use `refusing`
    ASSERT_FALSE(name);
    EXPECT_EQ(name.error(), os_error_text(std::make_error_code(std::errc::permission_denied)));
    // Position 50 fails, so the reports for 0 and 40 are out and the one for 80 never comes.
    EXPECT_EQ(progress_values(), (std::vector<float>{0.35f, 0.35f + 0.5f * 40.0f / 81.0f}));
    EXPECT_FALSE(fs::exists(refused));
}

TEST_F(InstallAssets, StoresObjectsByHashAndFetchesEachHashOnce) {
    const std::string hash = hex_text(*sha1("sound"));
    services.serve("/objects/" + object_path(hash), "sound");
    // Two names share one hash, so they need one file and one request. The third hash is a single
    // character; its member is passed over without failing the run.
    json index = {{"objects",
                   {{"a/one.ogg", {{"hash", hash}}}, {"b/two.ogg", {{"hash", hash}}}, {"c/bad", {{"hash", "a"}}}}}};
    auto name = install(version_with_index(index, nullptr));
    ASSERT_TRUE(name) << name.error();
    EXPECT_EQ(*name, "legacy");
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "assets/indexes/legacy.json"));
    EXPECT_TRUE(fs::is_regular_file(object_file(hash)));
    EXPECT_EQ(services.server().count("/objects/" + object_path(hash)), 1u);
}

TEST_F(InstallAssets, WrongBytesForOneObjectEndTheRunAndTheNextRunCompletes) {
    json objects = json::object();
    const auto hashes = serve_numbered_objects(objects, 121);
    const std::string& corrupt = hashes[77];
    // The answer succeeds but its bytes do not match the SHA-1 in the index, so the checksum alone
    // must catch it. Neither the object nor its ".part" file may remain, or the next run could
    // take it for finished.
    services.serve("/objects/" + object_path(corrupt), "object 77 from a broken mirror");
    const json version = version_with_index({{"objects", objects}});

    auto failed = install(version);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(),
              "Download fehlgeschlagen: " + services.base() + "/objects/" + object_path(corrupt) + " (Prüfsumme stimmt nicht)");
    EXPECT_FALSE(fs::exists(object_file(corrupt)));
    EXPECT_FALSE(fs::exists(object_file(corrupt).string() + ".part"));

    services.serve("/objects/" + object_path(corrupt), "object 77");
    // Forgets the first run's requests, so the counts below cover the repair only.
    services.server().clear_requests();
    auto repaired = install(version);
    ASSERT_TRUE(repaired) << repaired.error();
    for (const auto& hash : hashes) EXPECT_TRUE(fs::is_regular_file(object_file(hash))) << hash;
    EXPECT_EQ(services.server().count("/objects/" + object_path(corrupt)), 1u);
    EXPECT_EQ(services.server().count("/index.json"), 0u) << "the stored index matches and is not fetched again";
}

// The index stored from an earlier run, against what the version description states.
TEST_F(InstallAssets, StoredIndexIsFetchedAgainOnlyWhenItsChecksumDiffers) {
    const std::string stored = R"({"objects":{}})";
    const std::string published = R"({"objects":{"x":{"hash":")" + hex_text(*sha1("x")) + R"("}}})";
    struct Case {
        const char* label;
        std::optional<std::string> stated_sha1;
        std::string expected_index;
    };
    // The server offers `published` in every row, so finding `stored` afterwards shows that
    // nothing was fetched. Only a stated checksum that differs from the stored file's leads to a
    // request; with none stated the stored index stands.
    const Case cases[] = {
        {"unchanged", hex_text(*sha1(stored)), stored},
        {"none stated", std::nullopt, stored},
        {"changed", hex_text(*sha1(published)), published},
    };
    for (const auto& c : cases) {
        // Clears what the previous row left, so each one starts with the stored index alone.
        fs::remove_all(dir.path() / "assets");
        fs::create_directories(dir.path() / "assets/indexes");
        std::ofstream(dir.path() / "assets/indexes/29.json") << stored;
        services.serve("/index.json", published);
        services.serve("/objects/" + object_path(hex_text(*sha1("x"))), "x");
        services.server().clear_requests();
        json version = {{"assetIndex", {{"id", "29"}, {"url", services.base() + "/index.json"}}}};
        if (c.stated_sha1) version["assetIndex"]["sha1"] = *c.stated_sha1;

        auto name = install(version);
        ASSERT_TRUE(name) << c.label << ": " << name.error();
        std::ifstream in(dir.path() / "assets/indexes/29.json");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.expected_index) << c.label;
        EXPECT_EQ(services.server().count("/index.json"), c.expected_index == stored ? 0u : 1u) << c.label;
    }
}

// The stated checksum fits neither the stored index nor the served one. The first mismatch causes
// the fetch and the second makes it fail, which must leave the old index untouched.
TEST_F(InstallAssets, ChangedIndexServedWithWrongBytesFails) {
    fs::create_directories(dir.path() / "assets/indexes");
    std::ofstream(dir.path() / "assets/indexes/29.json") << R"({"objects":{}})";
    services.serve("/index.json", R"({"objects":{"y":{}}})");
    json version = {{"assetIndex",
                     {{"id", "29"}, {"url", services.base() + "/index.json"}, {"sha1", hex_text(*sha1("republished"))}}}};
    auto result = install(version);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "Download fehlgeschlagen: " + services.base() + "/index.json (Prüfsumme stimmt nicht)");
    EXPECT_FALSE(fs::exists(dir.path() / "assets/indexes/29.json.part"));
    std::ifstream stored(dir.path() / "assets/indexes/29.json");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(stored), {}), R"({"objects":{}})") << "kept until replaced";
}

TEST_F(InstallAssets, ReportsUnusableIndexesAndNames) {
    EXPECT_EQ(install(json{{"assetIndex", {{"id", "29"}}}}).error(), "Asset-Index ohne URL");
    // This description does have an address, so the name is the only ground for refusal. Both
    // cases must fail before any request is sent, as the next check shows.
    EXPECT_EQ(install(version_with_index(json::object(), "../../escape")).error(),
              "Ungültiger Asset-Index-Name: ../../escape");
    EXPECT_TRUE(services.requested_paths().empty());

    // A complete object followed by more text is still a parse error.
    services.serve("/broken.json", "{\"objects\": {} } trailing");
    json broken = {{"assetIndex", {{"id", "broken"}, {"url", services.base() + "/broken.json"}}}};
    auto parse_failure = install(broken);
    ASSERT_FALSE(parse_failure);
    EXPECT_NE(parse_failure.error().find("parse error"), std::string::npos) << parse_failure.error();

    // The byte E9 is "é" in Latin-1 but not valid UTF-8 on its own, and it is reported with the
    // system's text for an illegal byte sequence, not as a parse error.
    services.serve("/latin1.json", "{\"objects\": {\"\xe9\": 1}}");
    json latin1 = {{"assetIndex", {{"id", "latin1"}, {"url", services.base() + "/latin1.json"}}}};
    EXPECT_EQ(install(latin1).error(), os_error_text(std::make_error_code(std::errc::illegal_byte_sequence)));
}

// The hash becomes part of a path, so "../" and "..\" must lead to neither a request nor a
// failure. The skipped members still count: position 0 sends the one progress value.
TEST_F(InstallAssets, HashesThatWouldLeaveTheObjectsFolderArePassedOver) {
    json index = {{"objects", {{"a", {{"hash", "../../../outside"}}}, {"b", {{"hash", "..\\..\\x"}}}}}};
    ASSERT_TRUE(install(version_with_index(index)));
    EXPECT_EQ(services.requested_paths().size(), 1u);  // the index only
    EXPECT_EQ(progress_values(), std::vector<float>{0.35f});
}

}  // namespace
