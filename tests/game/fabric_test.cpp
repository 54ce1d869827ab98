/*
 * Installs a Fabric profile and fills a game's mods folder against fake services, and checks the
 * small helpers for classpaths, main class, mod folders and addresses. Mods take three steps:
 * mod_source_folders lists candidate folders, trusted_mod_sources drops those that others could
 * fill, and install_mods copies the JARs. The stage tests share a fixture with a temporary folder,
 * fake services and an event channel; the code sends into channel.first, and the tests drain
 * channel.second after the call to compare the texts. Where the Fabric API JAR is put in place
 * beforehand, no request is expected.
 */
#include <gtest/gtest.h>

#include <optional>

#include <fstream>
#include <iterator>

#include "core/os_error.h"
#include "event_record.h"
#include "game/download_pool.h"
#include "game/fabric.h"
#include "game/game_folders.h"
#include "game/installation_recipe.h"
#include "game/mods.h"
#include "net/service_addresses.h"
#include "game_fake_services.h"
#include "stage_fixture.h"
#include "platform/folder_trust.h"
#include "temp_dir.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

TEST(MergeClasspath, AppendsOnlyPathsNotYetPresent) {
    // Existing entries keep their place and new ones follow in the order given. Backslashes count
    // as separators, so the first addition equals a/x.jar; doubled slashes and "." are ignored, so
    // the two spellings of b.jar add one entry. x2.jar stays, as whole paths are compared.
    ClasspathList classpath{"/g/libraries/a/x.jar", "/g/versions/26.1/26.1.jar"};
    merge_classpath(classpath, {"/g/libraries\\a\\x.jar", "/g/libraries/b.jar", "/g//libraries/./b.jar",
                                "/g/libraries/a/x2.jar", "/g/versions/26.1/26.1.jar"});
    EXPECT_EQ(classpath, (ClasspathList{"/g/libraries/a/x.jar", "/g/versions/26.1/26.1.jar", "/g/libraries/b.jar",
                                        "/g/libraries/a/x2.jar"}));
}

TEST(ChooseMainClass, ProfileFirstThenVersion) {
    json version = {{"mainClass", "net.minecraft.client.main.Main"}};
    EXPECT_EQ(*choose_main_class({{"mainClass", "Knot"}}, version), "Knot");
    // A mainClass that is not a string counts as absent, so the version's value is used.
    EXPECT_EQ(*choose_main_class({{"mainClass", 3}}, version), "net.minecraft.client.main.Main");
    // An array in place of the version object must lead to the error text, not to an exception.
    EXPECT_EQ(choose_main_class(json::object(), json::array()).error(), "keine mainClass gefunden");
}

using FabricStage = StageFixture;

TEST_F(FabricStage, ProfileWithoutLibrariesStillSuppliesItsMainClass) {
    // The profile has no "libraries" key, which must read as an empty list: the classpath stays as
    // it was. The version passed in is empty, so the main class can only come from this profile.
    services.serve("/fabric/v2/versions/loader/26.1/0.19.3/profile/json", R"({"mainClass":"Knot"})");
    ClasspathList classpath{libraries / "a.jar"};
    auto setup = install_fabric(fresh_pool(), services.base() + "/fabric/v2", libraries, natives, json::object(), classpath);
    ASSERT_TRUE(setup) << setup.error();
    EXPECT_EQ(setup->main_class, "Knot");
    EXPECT_EQ(classpath, ClasspathList{libraries / "a.jar"});
}

TEST_F(FabricStage, ProfileFetchFailureCarriesTheRequestText) {
    // Nothing is served here, so the fake answers 404; the request's own text must come through
    // without any added wording.
    ClasspathList classpath;
    const std::string meta = services.base() + "/fabric/v2";
    auto setup = install_fabric(fresh_pool(), meta, libraries, natives, json::object(), classpath);
    ASSERT_FALSE(setup);
    EXPECT_EQ(setup.error(), meta + "/versions/loader/26.1/0.19.3/profile/json -> HTTP 404 Not Found");
}

TEST_F(FabricStage, ModsAreCopiedFromEverySourceInOrder) {
    fs::path first = dir.path() / "exe/mods";
    fs::path second = dir.path() / "exe/resources/mods";
    fs::create_directories(first);
    fs::create_directories(second);
    std::ofstream(first / "shared.jar") << "first";
    // None of these three is taken: the suffix is matched in lower case only, a .txt file is no
    // mod, and std::filesystem sees ".jar" as a name without an extension.
    std::ofstream(first / "UPPER.JAR") << "x";
    std::ofstream(first / "notes.txt") << "x";
    std::ofstream(first / ".jar") << "x";
    std::ofstream(second / "shared.jar") << "second";
    fs::path game_dir = dir.path() / "game";
    fs::create_directories(game_dir / "mods");
    // With the API file already present no download is needed. api.jar is not served, so a request
    // for it would fail the install.
    std::ofstream(game_dir / "mods" / fabric_api_file()) << "installed";
    std::ofstream(game_dir / "mods" / "players-own.jar") << "kept";

    // The last two sources are a folder that does not exist and a plain file; both are passed over
    // without an error or a log line.
    auto result = install_mods(fresh_pool(), game_dir, fabric_api_download(services.base() + "/api.jar", game_folders(game_dir)),
                               {first, second, dir.path() / "missing", first / "notes.txt"}, channel.first);

    ASSERT_TRUE(result) << result.error();
    // shared.jar is logged once per source because the second copy replaces the first, so the
    // later source wins.
    EXPECT_EQ(describe_all(drain_all(channel.second)),
              (std::vector<std::string>{"Status: Fabric API installieren …", "Log: Mod installiert: shared.jar",
                                        "Log: Mod installiert: shared.jar"}));
    std::ifstream copied(game_dir / "mods/shared.jar");
    std::string content;
    copied >> content;
    EXPECT_EQ(content, "second");
    EXPECT_TRUE(fs::exists(game_dir / "mods/players-own.jar"));
    EXPECT_FALSE(fs::exists(game_dir / "mods/UPPER.JAR"));
    EXPECT_TRUE(services.requested_paths().empty());
}

// A launcher kept in the game folder finds the mods folder itself among its
// sources, however the path is spelled; its JARs must survive the run.
TEST_F(FabricStage, ModsFolderAmongTheSourcesIsPassedOver) {
    const fs::path game_dir = dir.path() / "game";
    const fs::path mods = game_dir / "mods";
    fs::create_directories(mods);
    std::vector<std::vector<fs::path>> spellings{mod_source_folders(game_dir / "korvaneclient"),
                                                 {game_dir / "resources" / ".." / "mods"}};
#ifndef _WIN32  // symbolic links need privileges on Windows
    // The link's path shares no spelling with the mods folder, so comparing text is not enough;
    // the link has to be resolved to see that both are one folder.
    fs::create_directory_symlink(mods, dir.path() / "linked-mods");
    spellings.push_back({dir.path() / "linked-mods"});
#endif
    for (const auto& sources : spellings) {
        // Both files are written anew in each round, so damage done under one spelling cannot
        // carry over to the next.
        std::ofstream(mods / fabric_api_file()) << "api";
        std::ofstream(mods / "players-own.jar") << "own";

        auto result = install_mods(fresh_pool(), game_dir, fabric_api_download(services.base() + "/api.jar", game_folders(game_dir)), sources, channel.first);

        ASSERT_TRUE(result) << sources.front() << ": " << result.error();
        // The status line alone is expected: a "Mod installiert" line would mean that a JAR was
        // copied onto itself.
        EXPECT_EQ(describe_all(drain_all(channel.second)), std::vector<std::string>{"Status: Fabric API installieren …"});
        for (auto [name, content] : {std::pair{fs::path(fabric_api_file()), "api"}, std::pair{fs::path("players-own.jar"), "own"}}) {
            std::ifstream in(mods / name);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), content) << sources.front() << " " << name;
        }
    }
    EXPECT_TRUE(services.requested_paths().empty());
}

#ifndef _WIN32
// A launcher started from a folder others can write to must not bring along
// what they planted there: only a folder of the player's own, with no folder
// above it open to others, is a source. The system's temporary folder is open
// to everyone, so the folders are made below the test's working folder.
TEST_F(FabricStage, ModsPlantedByAnotherUserAreNotCopied) {
    TempDir base(fs::current_path());
    // If this did not hold, the player's own folder would be refused too, and the test could not
    // tell a good source from a bad one.
    ASSERT_TRUE(only_user_can_fill(base.path(), std::nullopt)) << "the test's working folder is open to others";
    // Sets the mode explicitly, since the umask also shapes what create_directories makes, and
    // only on the last folder. Each JAR has the same name but holds its source's path, so the copy
    // shows where it came from.
    auto source = [&](const fs::path& below, fs::perms mode) {
        const fs::path folder = base.path() / below;
        fs::create_directories(folder);
        fs::permissions(folder, mode);
        std::ofstream(folder / "zz-planted.jar") << below.string();
        return folder;
    };
    // This is mode 0755: others may read and enter, but only the owner may write.
    constexpr auto own = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                         fs::perms::others_read | fs::perms::others_exec;
    const fs::path world = source("world/resources/mods", own);
    // The mods folder itself stays at 0755 and only a folder above it is opened, because whoever
    // can write there could swap the subfolder for another.
    fs::permissions(base.path() / "world", fs::perms::all);
    const fs::path under_world = source("shared/launcher/resources/mods", own);
    // The sticky bit, as on the system's temporary folder, does not make a world-writable folder
    // acceptable.
    fs::permissions(base.path() / "shared", fs::perms::all | fs::perms::sticky_bit);
    const fs::path group = source("group/mods", own | fs::perms::group_write);
    const fs::path players = source("players/mods", own);
    std::vector<fs::path> folders{world, under_world, group};
    // Only root may give a folder to another user, so this case is added only then. The parent
    // changes owner while its mods folder does not, so ownership is tested along the path as well.
    if (geteuid() == 0) {
        const fs::path other_owner = source("other/mods", own);
        ASSERT_EQ(chown((base.path() / "other").c_str(), 65534, 65534), 0);
        folders.push_back(other_owner);
    }
    // A missing folder is dropped without a log line. It and the accepted folder must stay the
    // last two entries, as the loop below relies on that.
    folders.push_back(base.path() / "missing");
    folders.push_back(players);

    const auto trusted = trusted_mod_sources(folders, std::nullopt, channel.first);
    EXPECT_EQ(trusted, std::vector<fs::path>{players});
    std::vector<std::string> expected;
    // Stops two short of the end: of 5 folders the first 3 get a log line, and of 6, when run as
    // root, the first 4.
    for (std::size_t at = 0; at + 2 < folders.size(); ++at)
        expected.push_back("Log: Mod-Ordner übergangen, andere Benutzer können hineinschreiben: " + folders[at].string());
    EXPECT_EQ(describe_all(drain_all(channel.second)), expected);

    const fs::path game_dir = dir.path() / "game";
    fs::create_directories(game_dir / "mods");
    std::ofstream(game_dir / "mods" / fabric_api_file()) << "installed";
    ASSERT_TRUE(install_mods(fresh_pool(), game_dir, fabric_api_download(services.base() + "/api.jar", game_folders(game_dir)), trusted, channel.first));
    // Since all the JARs share this name, the content is what proves that the player's copy was
    // used.
    std::ifstream copied(game_dir / "mods/zz-planted.jar");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copied), {}), "players/mods");
}
#else
// Windows: mods come only from the launcher's own folder, so a launcher
// started from Downloads or a shared folder takes no "resources\\mods" of the
// working folder unless that is its own.
TEST_F(FabricStage, ModsOutsideTheLaunchersFolderAreNotCopied) {
    // The program file is never created; its path serves only to name the launcher's folder.
    const fs::path executable = dir.path() / "launcher" / "korvaneclient.exe";
    const auto sources_below = [](const fs::path& folder) {
        return std::vector<fs::path>{folder / "mods", folder / "resources" / "mods"};
    };
    const fs::path elsewhere = dir.path() / "shared";
    std::vector<fs::path> folders = sources_below(executable.parent_path());
    folders.push_back(elsewhere / "resources" / "mods");
    for (const auto& folder : folders) fs::create_directories(folder);

    // The accepted folders keep their order, which matters because a later source overwrites an
    // earlier one.
    EXPECT_EQ(trusted_mod_sources(folders, executable, channel.first), sources_below(executable.parent_path()));
    EXPECT_EQ(describe_all(drain_all(channel.second)),
              std::vector<std::string>{"Log: Mod-Ordner übergangen, andere Benutzer können hineinschreiben: " +
                                       (elsewhere / "resources" / "mods").string()});
    // Without a known program path there is no folder to compare with, so nothing is accepted.
    EXPECT_TRUE(trusted_mod_sources(folders, std::nullopt, channel.first).empty());
}
#endif

TEST_F(FabricStage, FabricApiIsDownloadedWhenMissing) {
    // The fake is given the path with a plain plus while the address carries %2B; both mean the
    // same file, and the name on disk has the plus. The game folder does not exist yet either, so
    // the install must create it.
    services.serve("/modrinth/fabric-api-0.153.0+26.1.2.jar", "api");
    auto result = install_mods(fresh_pool(), dir.path() / "game",
                               fabric_api_download(services.base() + "/modrinth/fabric-api-0.153.0%2B26.1.2.jar", game_folders(dir.path() / "game")), {}, channel.first);
    ASSERT_TRUE(result) << result.error();
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "game/mods/fabric-api-0.153.0+26.1.2.jar"));
}

TEST_F(FabricStage, ModsFolderThatCannotBeCreatedIsToldBeforeTheError) {
    const fs::path game_dir = dir.path() / "game";
    fs::create_directories(game_dir);
    // A regular file holds the name, so the folder cannot be created.
    std::ofstream(game_dir / "mods") << "a file where the folder belongs";
    std::vector<std::error_code> told;
    auto result = install_mods(fresh_pool(), game_dir, fabric_api_download(services.base() + "/api.jar", game_folders(game_dir)), {}, channel.first,
                               [&](const std::error_code& error) { told.push_back(error); });
    ASSERT_FALSE(result);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(result.error(), os_error_text(told.front()));
    // The folder is made before the first status event and before the download, so a failure here
    // leaves both the channel and the request log empty.
    EXPECT_TRUE(drain_all(channel.second).empty());
    EXPECT_TRUE(services.requested_paths().empty());
}

TEST(ModSourceFolders, ExecutableFolderFirstThenWorkingDirectory) {
    // The order decides which copy wins: with the same JAR in several accepted folders, the one
    // copied last remains. The working folder's entry stays relative, and it is the only one left
    // when the program's path is unknown.
    EXPECT_EQ(mod_source_folders(fs::path("/opt/korvane/korvaneclient")),
              (std::vector<fs::path>{"/opt/korvane/mods", "/opt/korvane/resources/mods", "resources/mods"}));
    EXPECT_EQ(mod_source_folders(std::nullopt), std::vector<fs::path>{"resources/mods"});
}

// The file's name and its address on the file host both carry the one version.
TEST(FabricApi, FileAndAddressCarryTheOneVersion) {
    // Both literals are written out instead of being built from the code's own constant, so a move
    // to another version has to be made here too. In the address the plus is percent-encoded, in
    // the file name it is not.
    EXPECT_EQ(fabric_api_file(), "fabric-api-0.153.0+26.1.2.jar");
    EXPECT_EQ(fabric_api_url(fabric_api_file()),
              "https://cdn.modrinth.com/data/P7dR8mSH/versions/WC1KT7Yg/fabric-api-0.153.0%2B26.1.2.jar");
}

}  // namespace
