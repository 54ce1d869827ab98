/*
 * Runs the launch path from the Java check through the download stages to a started game, against
 * fake local services and a temporary game folder. A typical test publishes a fixture's documents
 * and files, changes an answer, a document or a file on disk, runs the worker, and compares the
 * event texts in order. The requests recorded by the services show what was fetched and what was
 * left alone. Changes to a document come before publishing, replaced answers after it, and the
 * request record is cleared where a second run is judged by itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <thread>

#include "app/game_worker.h"
#include "game/install_game.h"
#include "game/installed_file.h"
#include "game/mods.h"
#include "platform/folder_lock.h"
#include "event_record.h"
#include "eventually.h"
#include "fixtures_game.h"
#include "fixtures_java.h"
#include "proxy_variables.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

class InstallPipeline : public testing::Test {
protected:
    // The documents carry this service's base address, so a fixture fits only the services object
    // it was built for. The arguments travel through the version document to the fake game, where
    // --exitCode decides how it ends.
    GameFixture fixture_with(std::vector<std::string> game_arguments) {
        return fake_game_fixture(services.base(), std::move(game_arguments));
    }
    // One whole worker run; the events it sent, Finished included.
    Lines run(Settings settings) {
        // The worker runs on the calling thread, so everything it sent is waiting in the receiver
        // once it returns. redraws keeps adding up over several runs.
        auto [sender, receiver] = make_event_channel();
        game_worker(Session{"uuid-1", "Steve", "secret-token"}, settings, sender, [this] { ++redraws; }, {},
                    services.targets(game_dir));
        return describe_all(drain_all(receiver));
    }
    Lines run() { return run(Settings{.ram_gb = 1, .java_path = java25_wrapper().string()}); }
    Lines report() {
        // A report that does not exist yet gives an empty list instead of a failure, which lets
        // callers poll until the game has written it.
        std::ifstream in(game_dir / FAKE_GAME_REPORT);
        Lines lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    std::string log_line() { return "Log: Log-Datei: " + (game_dir / "korvaneclient-launch.log").string(); }

    TempDir dir;
    fs::path game_dir = dir.path() / ".minecraft";
    GameFakeServices services;
    int redraws = 0;
};

TEST_F(InstallPipeline, ColdInstallStartsTheGameAndASecondRunRepeatsOnlyTheDocuments) {
    fixture_with({"--exitCode", "0"}).publish(services);

    // The two numbers are the JVM and game argument counts that the start line logs. The version
    // document yields 20 game arguments, and --exitCode with its value makes 22. An exit code of 0
    // does not count as an early failure, so the run still ends with GameStarted.
    Lines expected = events_until_game_start((game_dir / "korvaneclient-launch.log").string(), 6, 22);
    expected.insert(expected.end(), {"GameStarted", "Finished"});
    EXPECT_EQ(run(), expected);
    EXPECT_EQ(redraws, 1);

    const fs::path libraries = game_dir / "libraries";
    const fs::path natives = game_dir / "versions/26.1/natives";
    // The order is part of the check: the game's libraries come first, then the client JAR, then
    // the loader's libraries, joined with the colon Linux uses.
    const std::string classpath =
        (libraries / "com/example/alpha/1.0/alpha-1.0.jar").string() + ":" +
        (libraries / "org/lwjgl/lwjgl/3.3.3/lwjgl-3.3.3-natives-linux.jar").string() + ":" +
        (game_dir / "versions/26.1/26.1.jar").string() + ":" +
        (libraries / "net/fabricmc/fabric-loader/0.19.3/fabric-loader-0.19.3.jar").string() + ":" +
        (libraries / "org/ow2/asm/asm/9.9/asm-9.9.jar").string();
    // A game that took longer than the watch to start writes its report later.
    Lines game_report;
    // The lambda assigns game_report on each try, so the read that satisfied the condition is the
    // one the checks below look at.
    EXPECT_TRUE(eventually([&] { return (game_report = report()).size() >= 3; }));
    ASSERT_GE(game_report.size(), 3u);
    EXPECT_EQ(game_report[0], "classpath=" + classpath);
    EXPECT_EQ(game_report[1], "library_path=" + natives.string());
    EXPECT_EQ(game_report[2], "host=linux");
    Lines game_arguments(game_report.begin() + 3, game_report.end());
    // The value of --xuid is empty and still has to arrive as an argument of its own; dropping it
    // would make --userType its value.
    EXPECT_EQ(game_arguments,
              (Lines{"arg:--username", "arg:Steve", "arg:--version", "arg:26.1", "arg:--gameDir",
                     "arg:" + game_dir.string(), "arg:--assetsDir", "arg:" + (game_dir / "assets").string(),
                     "arg:--assetIndex", "arg:29", "arg:--uuid", "arg:uuid-1", "arg:--accessToken",
                     "arg:secret-token", "arg:--xuid", "arg:", "arg:--userType", "arg:msa", "arg:--versionType",
                     "arg:release", "arg:--exitCode", "arg:0"}));

    Lines extracted;
    for (const auto& entry : fs::directory_iterator(natives)) extracted.push_back(entry.path().filename().string());
    EXPECT_EQ(extracted, Lines{FIXTURE_NATIVE_FILE});
    EXPECT_TRUE(fs::is_regular_file(game_dir / "mods/fabric-api-0.153.0+26.1.2.jar"));
    EXPECT_EQ(services.server().count(FAKE_FABRIC_API_PATH), 1u);
    Lines paths = services.requested_paths();
    EXPECT_EQ(std::count_if(paths.begin(), paths.end(),
                            [](const std::string& p) { return p.find("osx") != std::string::npos ||
                                                              p.find("natives-windows") != std::string::npos; }),
              0);
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "/maven/com/example/alpha/1.0/alpha-1.0.jar"), 0)
        << "the Fabric copy of a game library is already in place";

    // Without this the first run's downloads would still be in the record, and the second run
    // could not be shown to fetch three documents only.
    services.server().clear_requests();
    EXPECT_EQ(run(), expected);
    // The loader profile is asked for beside the manifest.
    EXPECT_EQ(services.requested_paths_by_name(), (Lines{FIXTURE_PROFILE_PATH, FAKE_MANIFEST_PATH, FIXTURE_VERSION_PATH}));
}

// The run's proxy reaches the game as Java's properties, after the specified
// JVM arguments. The fake services answer over http, which https_proxy does not cover.
TEST_F(InstallPipeline, GameIsStartedWithTheProxyOfTheRun) {
    // The clearing has to come before the two overrides, or it would take away the proxy settings
    // this test depends on.
    ProxyVariablesCleared cleared;
    EnvOverride proxy("https_proxy", "http://proxy.example:3128");
    EnvOverride direct("no_proxy", "intranet.example");
    fixture_with({"--exitCode", "0"}).publish(services);

    Lines expected = events_until_game_start((game_dir / "korvaneclient-launch.log").string(), 6 + 5, 22);
    expected.insert(expected.end(), {"GameStarted", "Finished"});
    EXPECT_EQ(run(), expected);
    Lines game_report;
    EXPECT_TRUE(eventually([&] { return (game_report = report()).size() >= 3 + 22 + 5; }));
    // Five properties follow the 3 header lines and 22 arguments, so a full report has 30 lines.
    // The expectation above does not stop the test, so min keeps the start of the range inside a
    // shorter report. The single no_proxy name becomes two patterns, the host itself and its
    // subdomains.
    EXPECT_EQ(Lines(game_report.end() - std::min<std::size_t>(5, game_report.size()), game_report.end()),
              (Lines{"property:https.proxyHost=proxy.example", "property:https.proxyPort=3128",
                     "property:http.proxyHost=proxy.example", "property:http.proxyPort=3128",
                     "property:http.nonProxyHosts=intranet.example|*.intranet.example"}));
}

// A mirror sends wrong bytes for one file: the run ends with the checksum
// text and leaves nothing under that file's name; once the mirror is right,
// the next run completes.
TEST_F(InstallPipeline, WrongBytesEndTheRunAndTheNextRunCompletes) {
    GameFixtureOptions options;
    options.loader_jar = fake_game_jar();
    // Asset names are numbered, so the index must be large enough to contain number 123, which is
    // looked up below.
    options.asset_objects = 200;
    options.extra_game_arguments = {"--exitCode", "0"};
    const GameFixture fixture = build_game_fixture(services.base(), options);
    // An object is addressed by its hash, inside a folder named after the first two digits: a hash
    // starting with ab12 is served at /resources/ab/ab12 and so on.
    const std::string asset_path = [&] {
        const std::string hash = fixture.asset_index["objects"]["minecraft/asset-000123"]["hash"];
        return "/resources/" + hash.substr(0, 2) + "/" + hash;
    }();
    const std::pair<std::string, fs::path> corrupted[] = {
        {FIXTURE_CLIENT_PATH, "versions/26.1/26.1.jar"},
        {asset_path, "assets/objects" + asset_path.substr(std::string("/resources").size())},
        {"/maven/net/fabricmc/fabric-loader/0.19.3/fabric-loader-0.19.3.jar",
         "libraries/net/fabricmc/fabric-loader/0.19.3/fabric-loader-0.19.3.jar"},
    };
    for (const auto& [path, file] : corrupted) {
        // An empty folder makes the run download the file in question instead of finding the copy
        // that the previous pass repaired.
        fs::remove_all(game_dir);
        fixture.publish(services);
        // This has to follow publish, which would otherwise put the right bytes back. One added
        // byte is enough to change the checksum while the transfer itself succeeds.
        services.serve(path, fixture.files.at(path) + "?");

        const Lines failed = run();
        ASSERT_GE(failed.size(), 2u);
        EXPECT_EQ(failed[failed.size() - 2],
                  "Error: Download fehlgeschlagen: " + services.base() + path + " (Prüfsumme stimmt nicht)");
        EXPECT_EQ(failed.back(), "Finished");
        EXPECT_FALSE(fs::exists(game_dir / file)) << path;
        EXPECT_FALSE(fs::exists((game_dir / file).string() + ".part")) << path;

        // The folder is not emptied here, so the second run has to cope with whatever the failed
        // one left behind.
        services.serve(path, fixture.files.at(path));
        const Lines repaired = run();
        ASSERT_GE(repaired.size(), 2u);
        EXPECT_EQ(repaired[repaired.size() - 2], "GameStarted") << path;
        EXPECT_TRUE(fs::is_regular_file(game_dir / file)) << path;
    }
}

// Files cut by a crash or left by another launcher in a shared folder: each
// one whose size differs from its document's is fetched again, and only those.
TEST_F(InstallPipeline, CutFilesOnDiskAreFetchedAgain) {
    const GameFixture fixture = fixture_with({"--exitCode", "0"});
    fixture.publish(services);
    ASSERT_EQ(run().back(), "Finished");
    const std::string asset_hash = fixture.asset_index["objects"]["minecraft/asset-000002"]["hash"];
    const std::string asset_path = "/resources/" + asset_hash.substr(0, 2) + "/" + asset_hash;
    const std::string library_path = "/libraries/com/example/alpha/1.0/alpha-1.0.jar";
    const std::pair<std::string, fs::path> damaged[] = {
        {FIXTURE_CLIENT_PATH, game_dir / "versions/26.1/26.1.jar"},
        {library_path, game_dir / "libraries/com/example/alpha/1.0/alpha-1.0.jar"},
        {asset_path, game_dir / "assets/objects" / asset_hash.substr(0, 2) / asset_hash},
    };
    // The loop below looks these paths up with at, which throws on an unknown key; this turns a
    // changed fixture into a readable failure.
    ASSERT_TRUE(fixture.files.contains(library_path));
    // The three cases cover a file cut in half, one that is empty and one that is a byte too long,
    // so a size that is too large counts as damage too.
    fs::resize_file(damaged[0].second, fs::file_size(damaged[0].second) / 2);
    fs::resize_file(damaged[1].second, 0);
    std::ofstream(damaged[2].second, std::ios::app) << "+";

    services.server().clear_requests();
    const Lines again = run();
    ASSERT_GE(again.size(), 2u);
    EXPECT_EQ(again[again.size() - 2], "GameStarted");
    Lines expected = {FAKE_MANIFEST_PATH, FIXTURE_VERSION_PATH, FIXTURE_PROFILE_PATH};
    for (const auto& [path, file] : damaged) {
        expected.push_back(path);
        EXPECT_EQ(fs::file_size(file), fixture.files.at(path).size()) << path;
    }
    // Files may be asked for in varying order, so both lists are sorted. They stay lists rather
    // than sets, so a file requested twice would still make them differ.
    Lines requested = services.requested_paths();
    std::sort(requested.begin(), requested.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(requested, expected);
}

// A document naming a file on this machine fails the run before libcurl can
// read it, and no library is written.
TEST_F(InstallPipeline, LibraryAtANonWebAddressFailsTheRunBeforeAnythingIsRead) {
    GameFixture fixture = fixture_with({"--exitCode", "0"});
    // The path names a file that normally exists on Linux, so a missing refusal would not be
    // hidden by a read that fails anyway.
    fixture.version["libraries"][0]["downloads"]["artifact"]["url"] = "file:///etc/hostname";
    fixture.publish(services);
    const Lines events = run();
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 2],
              "Error: Adresse abgelehnt: file:///etc/hostname (nur https-Adressen werden geladen)");
    EXPECT_FALSE(fs::exists(game_dir / "libraries"));
}

// A loader library at a refused address ends the run in the Fabric stage,
// and the look-ahead never asks for the Fabric API after it.
TEST_F(InstallPipeline, FabricLibraryAtANonWebAddressEndsTheRunBeforeTheFabricApi) {
    GameFixture fixture = fixture_with({"--exitCode", "0"});
    // For a loader library the address is only the base of a repository. The path built from the
    // library's name is appended to it, which is why the error names a full JAR path below /etc.
    fixture.fabric_profile["libraries"][0]["url"] = "file:///etc/";
    fixture.publish(services);
    const Lines events = run();
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 2], "Error: Adresse abgelehnt: "
                                         "file:///etc/net/fabricmc/fabric-loader/0.19.3/fabric-loader-0.19.3.jar "
                                         "(nur https-Adressen werden geladen)");
    EXPECT_EQ(services.server().count(FAKE_FABRIC_API_PATH), 0u);
}

// The later stages' files are fetched while the client JAR is still on its
// way; when it then fails, the run reports the client's failure in the client
// stage, and no later stage's events come.
TEST_F(InstallPipeline, ClientFailingWhileAssetsAreInFlightEndsTheRunInTheClientStage) {
    const GameFixture fixture = fixture_with({});
    fixture.publish(services);
    const std::string last_asset = [&] {
        const std::string hash = fixture.asset_index["objects"].back()["hash"];
        return "/resources/" + hash.substr(0, 2) + "/" + hash;
    }();
    // The answer is a failure, and the stall holds it back until release, so the other stages'
    // downloads have time to get through first.
    services.serve(FIXTURE_CLIENT_PATH, "gone", 500);
    services.stall(FIXTURE_CLIENT_PATH);
    Lines events;
    std::thread worker([&] { events = run(); });
    // The result is kept and checked only after the join: leaving the test early would destroy a
    // running thread and end the whole program. The release must also come before the join,
    // because the worker is waiting for the stalled answer. The join in turn makes events safe to
    // read here.
    const bool assets_came = services.wait_answered(last_asset);
    services.release();
    worker.join();

    EXPECT_TRUE(assets_came) << "the asset objects wait for the client JAR";
    // The list is compared whole, so an event from the library or asset stage would fail the test
    // even though files of those stages have already arrived.
    EXPECT_EQ(events, (Lines{"Log: Java erkannt: Version 25", "Status: Versions-Manifest laden …", "Progress: 0.05",
                             "Status: Client-JAR laden …",
                             "Log: Hinweis: Der Server 127.0.0.1 ist gerade überlastet oder außer Betrieb. Das liegt "
                             "nicht an deinem Computer — versuche es später noch einmal.",
                             "Error: Download fehlgeschlagen: " + services.base() + FIXTURE_CLIENT_PATH +
                                 " (HTTP 500 Internal Server Error)",
                             "Finished"}));
    EXPECT_FALSE(fs::exists(game_dir / "versions/26.1/26.1.jar"));
}

TEST_F(InstallPipeline, GameThatDiesAtOnceEndsWithItsLogTailThenError) {
    fixture_with({"--exitCode", "1", "--lines", "100"}).publish(services);
    Lines events = run();
    ASSERT_GE(events.size(), 62u);
    const auto tail_start = events.end() - 62;
    EXPECT_EQ(*(tail_start - 1), "Log: java (6 JVM- / 24 Spiel-Argumente) → KorvaneFakeGame");
    EXPECT_EQ(*tail_start, "Log: game line 42");
    EXPECT_EQ(*(events.end() - 3), "Log: game stderr");
    EXPECT_EQ(*(events.end() - 2), "Error: Minecraft wurde sofort beendet (Exit-Code 1). Details im Log: " +
                                        (game_dir / "korvaneclient-launch.log").string());
    EXPECT_EQ(events.back(), "Finished");
}

TEST_F(InstallPipeline, MissingJavaEndsTheRunBeforeAnyRequest) {
    fixture_with({}).publish(services);
    const std::string java = (dir.path() / "no-java").string();
    // Java is looked for before anything else, so even the log line with its version is absent.
    // The redraw still comes once on this path.
    EXPECT_EQ(run(Settings{.java_path = java}),
              (Lines{"Error: Java wurde nicht gefunden ('" + java +
                         "'). Bitte JDK 25 installieren (z. B. von https://adoptium.net) und den Pfad ggf. in den "
                         "Einstellungen setzen.",
                     "Finished"}));
    EXPECT_TRUE(services.requested_paths().empty());
    EXPECT_EQ(redraws, 1);
}

// Another launcher installing into the folder: the run ends before anything
// is fetched, and once the other is done the next run installs.
TEST_F(InstallPipeline, GameFolderThatAnotherLauncherInstallsIntoEndsTheRunBeforeAnyRequest) {
    fixture_with({}).publish(services);
    fs::create_directories(game_dir);
    {
        // The lock lives as long as other does, so the end of this block is what lets the run
        // below succeed. The Java check comes before the lock, which is why its log line still
        // appears.
        auto other = lock_folder(game_dir);
        ASSERT_TRUE(other);
        EXPECT_EQ(run(), (Lines{"Log: Java erkannt: Version 25",
                                "Error: Ein anderer Launcher installiert gerade in diesen Spielordner: " +
                                    game_dir.string() + ". Bitte warten, bis er fertig ist, und dann erneut starten.",
                                "Finished"}));
        EXPECT_TRUE(services.requested_paths().empty());
    }
    const Lines events = run();
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(Lines(events.end() - 2, events.end()), (Lines{"GameStarted", "Finished"}));
}

TEST_F(InstallPipeline, VersionWithoutClientAddressFailsAfterItsStatus) {
    GameFixture fixture = fixture_with({});
    // The document itself stays readable, so the manifest stage passes and the gap shows up only
    // when the client stage has announced itself.
    fixture.version["downloads"]["client"].erase("url");
    fixture.publish(services);
    EXPECT_EQ(run(), (Lines{"Log: Java erkannt: Version 25", "Status: Versions-Manifest laden …", "Progress: 0.05",
                            "Status: Client-JAR laden …", "Error: Client-JAR-URL fehlt", "Finished"}));
}

// In every stage a file whose ".part" cannot be created (a folder holds its
// name) ends the installation, its cause told once before the error returns.
TEST_F(InstallPipeline, FileThatCannotBeCreatedInAnyStageIsToldBeforeTheError) {
    const GameFixture fixture = fixture_with({});
    fixture.publish(services);
    const std::string asset_hash = fixture.asset_index["objects"]["minecraft/asset-000000"]["hash"];
    // The files follow the order of the stages: client, game library, asset index, asset object,
    // loader library and Fabric API.
    const fs::path files[] = {"versions/26.1/26.1.jar",
                              "libraries/com/example/alpha/1.0/alpha-1.0.jar",
                              "assets/indexes/29.json",
                              "assets/objects/" + asset_hash.substr(0, 2) + "/" + asset_hash,
                              "libraries/net/fabricmc/fabric-loader/0.19.3/fabric-loader-0.19.3.jar",
                              fs::path("mods") / fabric_api_file()};
    // install_game is called directly instead of through the worker, so that the test can supply
    // its own callback and count the causes it is told.
    auto client = http_client(INSTALL_TIMEOUT);
    ASSERT_TRUE(client);
    for (const auto& file : files) {
        SCOPED_TRACE(file);
        fs::remove_all(game_dir);
        // A directory at the temporary name makes opening that name for writing fail with EISDIR,
        // which is error 21 on Linux. The parent folders are created along with it, so nothing
        // else stands in the way of the download.
        fs::create_directories(part_path(game_dir / file));
        std::vector<std::error_code> told;
        auto [sender, receiver] = make_event_channel();
        const auto installed = install_game(*client, services.targets(game_dir), sender,
                                            [&](const std::error_code& error) { told.push_back(error); });
        ASSERT_FALSE(installed);
        EXPECT_EQ(installed.error(), "Is a directory (os error 21)");
        // The comparison with a list of one entry checks both the cause and that it was told a
        // single time.
        EXPECT_EQ(told, std::vector{std::error_code(EISDIR, std::generic_category())});
    }
}

}  // namespace
