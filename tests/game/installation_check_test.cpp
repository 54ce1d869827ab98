/*
 * Checks a finished installation against its documents and repairs what differs. The fixture first
 * installs everything from fake local services and clears their request record; a test then
 * damages files or changes answers, runs the check and looks at the outcome, the events, the
 * requests and the bytes on disk. Two tests go further out or further in: one runs the worker that
 * wraps the check and closes the event stream, the other hashes a single file directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>

#include "app/installation_check_worker.h"
#include "core/hex_text.h"
#include "core/run_stop.h"
#include "event_record.h"
#include "fixtures_game.h"
#include "game/file_sha1.h"
#include "game/install_game.h"
#include "game/installation_check.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::string read_bytes(const fs::path& path) {
    // A missing file reads as an empty string, so tests that expect a file compare it with known
    // bytes or check its presence separately.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every file below root with its bytes.
std::map<fs::path, std::string> files_below(const fs::path& root) {
    // The map is sorted by path, so two snapshots compare equal whatever order the folders are
    // listed in, and an added, removed or changed file makes them differ.
    std::map<fs::path, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file()) files[entry.path()] = read_bytes(entry.path());
    return files;
}

// The document with every address that starts with `from` moved to `to`.
nlohmann::json rehosted(nlohmann::json value, const std::string& from, const std::string& to) {
    // The value arrives as a copy, so the fixture's own document keeps its addresses. With from A
    // and to B, the text A/x becomes B/x. Arrays and objects are walked recursively; object keys
    // and texts with another start stay as they are.
    if (value.is_string() && value.get<std::string>().starts_with(from))
        return to + value.get<std::string>().substr(from.size());
    if (value.is_structured())
        for (auto& item : value) item = rehosted(item, from, to);
    return value;
}

// The fixture installed by a real run; each test then breaks what it needs.
// Its installation holds 12 files the documents name: the client JAR, two
// game libraries, six asset objects, two further Fabric libraries and the
// Fabric API.
class InstallationCheck : public testing::Test {
protected:
    void SetUp() override {
        // The documents have to be served before the installer asks for them. A failed assertion
        // in SetUp makes the framework skip the test body, so no test runs on half an
        // installation. Clearing the record leaves the check's own requests to be counted.
        fixture.publish(services);
        auto [sender, receiver] = make_event_channel();
        auto client = http_client(INSTALL_TIMEOUT);
        ASSERT_TRUE(client);
        ASSERT_TRUE(install_game(*client, services.targets(game_dir), sender));
        services.server().clear_requests();
    }

    std::expected<CheckOutcome, std::string> check(std::vector<std::string>* events = nullptr,
                                                   std::stop_token stop = {}) {
        auto [sender, receiver] = make_event_channel();
        // The same stop token goes to the HTTP client and to the check, so a stop can reach a
        // transfer as well as the work between transfers.
        auto client = http_client(INSTALL_TIMEOUT, stop);
        auto outcome = check_installation(*client, services.targets(game_dir), sender, stop);
        if (events) *events = describe_all(drain_all(receiver));
        return outcome;
    }

    // The documents, in name order: the loader profile is asked for beside the manifest.
    inline static const std::vector<std::string> THE_DOCUMENTS{FIXTURE_PROFILE_PATH, FAKE_MANIFEST_PATH,
                                                               FIXTURE_VERSION_PATH};

    // The object of the first asset in the index, as the installer stores it.
    fs::path first_asset() const {
        const std::string hash = fixture.asset_index["objects"]["minecraft/asset-000000"]["hash"];
        return game_dir / "assets" / "objects" / hash.substr(0, 2) / hash;
    }

    // The order of these members matters: game_dir is built from dir, and fixture takes the
    // address of the services declared before it.
    TempDir dir;
    fs::path game_dir = dir.path() / ".minecraft";
    GameFakeServices services;
    GameFixture fixture = build_game_fixture(services.base());
};

TEST_F(InstallationCheck, AWholeInstallationIsReportedWholeAndOnlyTheDocumentsAreFetched) {
    std::vector<std::string> events;
    auto outcome = check(&events);
    ASSERT_TRUE(outcome) << outcome.error();
    EXPECT_EQ(outcome->files, 12u);
    EXPECT_EQ(outcome->repaired, 0u);
    EXPECT_EQ(check_outcome_text(*outcome), "Installation geprüft: alle 12 Dateien sind in Ordnung.");
    ASSERT_GE(events.size(), 4u);
    EXPECT_EQ(events[0], "Status: Installation prüfen: Dokumente laden …");
    EXPECT_EQ(events[2], "Status: Installation prüfen: 12 Dateien werden geprüft …");
    // With nothing to repair, the progress ends at 0.8; the test with repairs sees it go on to 1.
    EXPECT_EQ(events.back(), "Progress: 0.8");
    EXPECT_EQ(services.requested_paths_by_name(), THE_DOCUMENTS);
}

TEST_F(InstallationCheck, RepairsWhatIsCutChangedOrMissingAndLeavesThePlayersModsAlone) {
    const fs::path client_jar = game_dir / "versions/26.1/26.1.jar";
    const fs::path natives_jar = game_dir / "libraries/org/lwjgl/lwjgl/3.3.3/lwjgl-3.3.3-natives-linux.jar";
    const fs::path loader = game_dir / "libraries/net/fabricmc/fabric-loader/0.19.3/fabric-loader-0.19.3.jar";
    const fs::path fabric_api = game_dir / "mods/fabric-api-0.153.0+26.1.2.jar";
    const fs::path own_mod = game_dir / "mods/my-own-mod.jar";
    const fs::path native = game_dir / "versions/26.1/natives" / FIXTURE_NATIVE_FILE;
    const std::string asset_bytes = read_bytes(first_asset());
    const std::string client_bytes = read_bytes(client_jar);

    fs::resize_file(first_asset(), asset_bytes.size() / 2);                     // cut
    // Opening with in as well as out keeps the file from being truncated, so the X overwrites the
    // first byte and the size stays the same. Only comparing the content can find this damage.
    std::ofstream(client_jar, std::ios::binary | std::ios::in) << "X";          // changed in place
    fs::remove(natives_jar);                                                    // missing
    fs::remove(native);
    fs::remove(fabric_api);
    std::ofstream(own_mod, std::ios::binary) << "the player's own mod";
    std::ofstream(game_dir / "mods/fabric-api-old.jar", std::ios::binary) << "an older copy the player keeps";
    const std::string loader_bytes = read_bytes(loader);

    std::vector<std::string> events;
    auto outcome = check(&events);
    ASSERT_TRUE(outcome) << outcome.error();
    // The four are the asset object, the client JAR, the natives JAR and the Fabric API. The
    // extracted native file is restored too, but it is not one of the 12 files the documents name
    // and so is not counted.
    EXPECT_EQ(outcome->repaired, 4u);
    EXPECT_EQ(check_outcome_text(*outcome), "Installation geprüft: 4 von 12 Dateien neu geladen und repariert.");
    EXPECT_NE(std::find(events.begin(), events.end(), "Status: Installation prüfen: 4 Dateien werden neu geladen …"),
              events.end());
    EXPECT_EQ(events.back(), "Progress: 1");

    EXPECT_EQ(read_bytes(first_asset()), asset_bytes);
    EXPECT_EQ(read_bytes(client_jar), client_bytes);
    EXPECT_TRUE(fs::is_regular_file(natives_jar));
    EXPECT_TRUE(fs::is_regular_file(native));
    EXPECT_TRUE(fs::is_regular_file(fabric_api));
    EXPECT_EQ(read_bytes(loader), loader_bytes);
    EXPECT_EQ(read_bytes(own_mod), "the player's own mod");
    EXPECT_TRUE(fs::is_regular_file(game_dir / "mods/fabric-api-old.jar"));
    for (const auto& entry : fs::recursive_directory_iterator(game_dir))
        EXPECT_NE(entry.path().extension(), ".part") << entry.path();

    // A second check finds nothing to do, which shows that the repaired files pass the same
    // comparison that rejected them before.
    auto again = check();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->repaired, 0u);
}

TEST_F(InstallationCheck, AFileThatCannotBeFetchedFailsTheCheck) {
    fs::resize_file(first_asset(), 1);
    const std::string hash = fixture.asset_index["objects"]["minecraft/asset-000000"]["hash"];
    // The answer is replaced after SetUp has installed everything, so the first download worked
    // and only the repair meets the 503.
    services.serve("/resources/" + hash.substr(0, 2) + "/" + hash, "", 503);
    auto outcome = check();
    ASSERT_FALSE(outcome);
    EXPECT_TRUE(outcome.error().starts_with("Download fehlgeschlagen: ")) << outcome.error();
    EXPECT_TRUE(outcome.error().ends_with("(HTTP 503 Service Unavailable)")) << outcome.error();
}

// Offline: the documents are at hand, but every file's host refuses the
// connection. A file of the stated size that differs is fetched all the same,
// and it and every other file stay as they were until a good copy is complete.
TEST_F(InstallationCheck, AnOfflineCheckEndsWithItsErrorAndChangesNoFile) {
    std::string offline;
    {
        // The server exists just long enough to supply an address. Once the block ends nobody
        // listens there, so connections are refused at once instead of running into a timeout.
        FakeServer gone;
        offline = gone.base();
    }
    services.serve(FIXTURE_VERSION_PATH, rehosted(fixture.version, services.base(), offline).dump());
    services.serve(FIXTURE_PROFILE_PATH, rehosted(fixture.fabric_profile, services.base(), offline).dump());
    LaunchTargets targets = services.targets(game_dir);
    // These two addresses come from the launch targets and not from a document, so they have to be
    // moved separately.
    for (std::string* url : {&targets.asset_base_url, &targets.fabric_api_url})
        *url = rehosted(*url, services.base(), offline).get<std::string>();

    fs::resize_file(first_asset(), 1);                                                        // cut
    std::ofstream(game_dir / "versions/26.1/26.1.jar", std::ios::binary | std::ios::in) << "X";  // same size
    fs::remove(game_dir / "mods/fabric-api-0.153.0+26.1.2.jar");                             // missing
    // The snapshot is taken after the damage, so the comparison at the end also covers temporary
    // files left by a failed download.
    const auto before = files_below(game_dir);

    auto [sender, receiver] = make_event_channel();
    auto client = http_client(INSTALL_TIMEOUT);
    auto outcome = check_installation(*client, targets, sender, {});
    ASSERT_FALSE(outcome);
    EXPECT_EQ(services.requested_paths_by_name(), THE_DOCUMENTS);
    EXPECT_EQ(files_below(game_dir), before);
}

TEST_F(InstallationCheck, AStopEndsTheCheckWithNothingFetched) {
    fs::resize_file(first_asset(), 1);
    std::stop_source stop;
    // The stop is requested before the check begins, so the cut file must still have its single
    // byte afterwards.
    stop.request_stop();
    auto outcome = check(nullptr, stop.get_token());
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(), RUN_STOPPED);
    EXPECT_EQ(fs::file_size(first_asset()), 1u);
}

TEST_F(InstallationCheck, TheWorkerClosesWithTheOutcomeThenFinished) {
    fs::resize_file(first_asset(), 1);
    auto [sender, receiver] = make_event_channel();
    int redraws = 0;
    installation_check_worker(sender, [&] { ++redraws; }, {}, services.targets(game_dir));
    const auto events = describe_all(drain_all(receiver));
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 2], "Status: Installation geprüft: 1 von 12 Dateien neu geladen und repariert.");
    EXPECT_EQ(events.back(), "Finished");
    EXPECT_EQ(redraws, 1);

    // A busy server is explained before the Error, as in a game run.
    services.serve(FIXTURE_VERSION_PATH, "", 500);
    // The worker also runs without a redraw callback. A failing document gives the hint, the error
    // and Finished as the last three events, and its error text names address and status without
    // the prefix used for failed file downloads.
    installation_check_worker(sender, nullptr, {}, services.targets(game_dir));
    const auto failed = describe_all(drain_all(receiver));
    ASSERT_GE(failed.size(), 3u);
    EXPECT_EQ(failed[failed.size() - 3],
              "Log: Hinweis: Der Server 127.0.0.1 ist gerade überlastet oder außer Betrieb. Das liegt nicht an deinem "
              "Computer — versuche es später noch einmal.");
    EXPECT_EQ(failed[failed.size() - 2],
              "Error: " + services.base() + FIXTURE_VERSION_PATH + " -> HTTP 500 Internal Server Error");
    EXPECT_EQ(failed.back(), "Finished");
}

TEST(FileSha1, HashesTheWholeFileInPiecesAndStops) {
    TempDir dir;
    const fs::path file = dir.path() / "big";
    // 3 MiB plus 17 bytes is 3145745, an odd number, so pieces of any even size leave a shorter
    // last one. The sizes reported to the callback must add up to the full length, which shows
    // that this remainder is hashed and counted too.
    std::string bytes = GameFakeServices::generated_body((3 << 20) + 17);
    std::ofstream(file, std::ios::binary) << bytes;
    std::size_t seen = 0;
    auto digest = file_sha1(file, {}, [&](std::size_t n) { seen += n; });
    ASSERT_TRUE(digest);
    EXPECT_EQ(hex_text(*digest), GameFakeServices::generated_sha1(bytes.size()));
    EXPECT_EQ(seen, bytes.size());
    EXPECT_FALSE(file_sha1(dir.path() / "missing"));
    std::stop_source stop;
    stop.request_stop();
    EXPECT_FALSE(file_sha1(file, stop.get_token()));
}

}  // namespace
