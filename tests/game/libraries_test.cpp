/*
 * Checks how a version's library list becomes a classpath, with downloads answered by a fake
 * server and files written below temporary folders. The install tests build a JSON list, let
 * library_files choose the entries for one system, hand the result to install_libraries and then
 * compare the returned paths, the requests the server saw and the files on disk. Bodies have to be
 * served before the install call, because the requests are made during it. Path building, natives
 * extraction and member naming are also tested by direct calls.
 */
#include <gtest/gtest.h>

#include <optional>

#include <algorithm>
#include <fstream>
#include <optional>
#include <utility>
#include <vector>

#include "fixtures_zip.h"
#include "game/download_pool.h"
#include "game/libraries.h"
#include "game/natives.h"
#include "game_fake_services.h"
#include "stage_fixture.h"
#include "core/hex_text.h"
#include "platform/sha1.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Dots become folders in the group only, so version 1.0 stays one folder. The fourth part,
// natives-windows, adds nothing to the path, and a name without a version still gives one, with an
// empty folder and a bare dash: g:a becomes g/a//a-.jar.
TEST(MavenPath, LaysOutGroupArtifactAndVersion) {
    EXPECT_EQ(maven_path("a.b.c:d:1.0"), "a/b/c/d/1.0/d-1.0.jar");
    EXPECT_EQ(maven_path("net.fabricmc:fabric-loader:0.19.3:natives-windows"),
              "net/fabricmc/fabric-loader/0.19.3/fabric-loader-0.19.3.jar");
    EXPECT_EQ(maven_path("g:a"), "g/a//a-.jar");
}

// Builds list entries whose addresses point at the fake server; the libraries and natives folders
// come from StageFixture.
class InstallLibraries : public StageFixture {
protected:
    // The path is appended as it stands, so it has to bring its own leading slash. An empty one
    // gives the bare base, which the Maven case of the sha1 test uses.
    std::string url(const std::string& path) const { return services.base() + path; }
    // Here path is the place below the libraries folder and file_url the full address. No sha1 is
    // stated, so a test that wants the check adds it to downloads.artifact afterwards.
    json artifact(const std::string& name, const std::string& path, const std::string& file_url) const {
        return {{"name", name}, {"downloads", {{"artifact", {{"path", path}, {"url", file_url}}}}}};
    }
};

// Ten entries go in and five paths come out, in list order. The repeated plain.jar is kept twice
// on the classpath but requested only once.
TEST_F(InstallLibraries, JudgesEntriesForTheGivenSystemAndKeepsInputOrder) {
    services.serve("/lib/plain.jar", "plain");
    // The two lwjgl.dll members share their last component, so both map to one file in the natives
    // folder.
    services.serve("/lib/natives-windows.jar",
                   zip_archive({{"windows/", ""},
                                {"windows/x64/deep/lwjgl.dll", "dll"},
                                {"META-INF/MANIFEST.MF", "manifest"},
                                {"META-INF/signed.dll", "not a native"},
                                {"other/lwjgl.dll", "later wins"}}));
    services.serve("/maven/a/b/c/d/1.0/d-1.0.jar", "maven");
    services.serve("/maven/g/fallback/2/fallback-2.jar", "fallback");
    // For windows the string, the linux and arm64 natives, the osx-only entry and the one without
    // any address drop out. g:fallback:2 has an empty artifact url, so its Maven url is used and
    // the file lands at g/fallback/2/fallback-2.jar, not at p.jar. The extra slashes of /maven//
    // must not show up in the request.
    json list = json::array({
        "not an object",
        artifact("x:plain:1", "x/plain.jar", url("/lib/plain.jar")),
        artifact("org.lwjgl:lwjgl:3:natives-windows", "org/lwjgl-natives-windows.jar", url("/lib/natives-windows.jar")),
        artifact("org.lwjgl:lwjgl:3:natives-linux", "org/lwjgl-natives-linux.jar", url("/lib/never")),
        artifact("org.lwjgl:lwjgl:3:natives-windows-arm64", "org/arm.jar", url("/lib/never")),
        {{"name", "x:mac:1"}, {"rules", {{{"action", "allow"}, {"os", {{"name", "osx"}}}}}}, {"url", url("/never")}},
        {{"name", "a.b.c:d:1.0"}, {"url", url("/maven//")}},
        {{"name", "g:fallback:2"}, {"url", url("/maven")}, {"downloads", {{"artifact", {{"path", "p.jar"}, {"url", ""}}}}}},
        {{"name", "g:no-repository:2"}, {"downloads", {{"artifact", {{"path", "q.jar"}, {"url", ""}}}}}},
        artifact("x:plain:1", "x/plain.jar", url("/lib/plain.jar")),
    });

    auto classpath = install_libraries(fresh_pool(), library_files(&list, libraries, "windows"), natives);

    // Ends the test on a failed install, so the dereference below is reached only with a value.
    ASSERT_TRUE(classpath) << classpath.error();
    EXPECT_EQ(*classpath, (ClasspathList{libraries / "x/plain.jar", libraries / "org/lwjgl-natives-windows.jar",
                                         libraries / "a/b/c/d/1.0/d-1.0.jar",
                                         libraries / "g/fallback/2/fallback-2.jar", libraries / "x/plain.jar"}));
    // Fetched concurrently: the set of requests is fixed, their order is not.
    std::vector<std::string> requested = services.requested_paths();
    std::sort(requested.begin(), requested.end());
    EXPECT_EQ(requested, (std::vector<std::string>{"/lib/natives-windows.jar", "/lib/plain.jar",
                                                   "/maven/a/b/c/d/1.0/d-1.0.jar", "/maven/g/fallback/2/fallback-2.jar"}));
    std::vector<std::string> extracted;
    // The iterator does not descend but would list a subfolder by name, so a single lwjgl.dll also
    // shows that no windows or x64 folder was created.
    for (const auto& entry : fs::directory_iterator(natives)) extracted.push_back(entry.path().filename().string());
    EXPECT_EQ(extracted, std::vector<std::string>{"lwjgl.dll"});
}

// Both liblwjgl.so members end up in one file, and the content read back is that of the later one.
// Backslashes count as separators too, so ..\..\escape.so becomes escape.so inside the natives
// folder.
TEST_F(InstallLibraries, NativesJarFlattensMembersAndSkipsMetaInfAndFolders) {
    fs::path jar = dir.path() / "natives-linux.jar";
    // The stream is a temporary that closes at the end of this statement, so the whole archive is
    // on disk before extract_natives opens it.
    std::ofstream(jar, std::ios::binary) << zip_archive({{"linux/", ""},
                                                         {"linux/x64/org/liblwjgl.so", "first"},
                                                         {"META-INF/MANIFEST.MF", "m"},
                                                         {"META-INFO.so", "not meta-inf"},
                                                         {"..\\..\\escape.so", "flattened"},
                                                         {"a/..", "no file name"},
                                                         {"other/liblwjgl.so", "second"}});
    extract_natives(jar, natives);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(natives)) names.push_back(entry.path().filename().string());
    // Directory order is unspecified, so the names are sorted before the comparison.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"escape.so", "liblwjgl.so"}));
    std::ifstream in(natives / "liblwjgl.so");
    // Reading with >> stops at white space, which is enough for a one-word content.
    std::string content;
    in >> content;
    EXPECT_EQ(content, "second");
    EXPECT_FALSE(fs::exists(dir.path() / "escape.so"));
}

// A nullopt means that the member yields no file name. Both kinds of slash separate, so
// windows/x64\glfw.dll gives glfw.dll, while windows/ ends in an empty component and the last
// components . and .. name folders.
TEST(NativeFileName, KeepsOnlyAPlainLastComponentOnEitherSystem) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
        {"lwjgl.dll", "lwjgl.dll"},
        {"windows/x64\\glfw.dll", "glfw.dll"},
        {"windows/", std::nullopt},
        {"META-INF/signed.dll", std::nullopt},
        {"a/..", std::nullopt},
        {"a/.", std::nullopt},
        // A drive name would lead out of the natives folder on Windows; a
        // stream name would write beside a file.
        {"C:evil.dll", std::nullopt},
        {"x64/C:evil.dll", std::nullopt},
        {"lwjgl.dll:stream", std::nullopt},
    };
    for (const auto& [member, expected] : cases) EXPECT_EQ(native_file_name(member), expected) << member;
}

// Natives that cannot be unpacked do not fail the install: the download succeeded and the entry
// states no sha1, so the jar keeps its place and the result is a value, not an error.
TEST_F(InstallLibraries, DamagedNativesJarStaysOnTheClasspath) {
    services.serve("/lib/broken-natives-linux.jar", "this is not a zip archive");
    json list = json::array({artifact("x:n:1:natives-linux", "n/broken-natives-linux.jar", url("/lib/broken-natives-linux.jar"))});
    auto classpath = install_libraries(fresh_pool(), library_files(&list, libraries, "linux"), natives);
    ASSERT_TRUE(classpath) << classpath.error();
    EXPECT_EQ(*classpath, ClasspathList{libraries / "n/broken-natives-linux.jar"});
}

// The entries are dropped before anything is requested, as the empty request list shows, and
// dropping is no error: the result is an empty classpath. Windows forms such as C:\evil.jar are
// refused for linux too.
TEST_F(InstallLibraries, PathsThatWouldLeaveTheLibrariesFolderAreNeverWritten) {
    services.serve("/evil.jar", "evil");
    // A Maven name can climb out as well: g:x:../../../1 gives a path that begins g/x/../../../1,
    // two folders down and three up.
    json list = json::array({
        artifact("x:a:1", "../../evil.jar", url("/evil.jar")),
        artifact("x:b:1", "/tmp/evil.jar", url("/evil.jar")),
        artifact("x:c:1", "C:\\evil.jar", url("/evil.jar")),
        artifact("x:d:1", "ok/..\\..\\evil.jar", url("/evil.jar")),
        {{"name", "..:x:1"}, {"url", url("/maven")}},
        {{"name", "g:x:../../../1"}, {"url", url("/maven")}},
    });
    auto classpath = install_libraries(fresh_pool(), library_files(&list, libraries, "linux"), natives);
    ASSERT_TRUE(classpath) << classpath.error();
    EXPECT_TRUE(classpath->empty());
    EXPECT_TRUE(services.requested_paths().empty());
    EXPECT_FALSE(fs::exists(dir.path() / "evil.jar"));
}

// A Mojang artifact (natives too) states its "sha1" in the artifact, a Maven
// entry beside its "name"; a body that differs never reaches its file.
TEST_F(InstallLibraries, EachEntryIsCheckedAgainstTheSha1ItStates) {
    // The same bytes are hashed and later served, so the stated sha1 fits exactly this archive.
    const std::string natives_jar = zip_archive({{"lib.dll", "dll"}});
    const std::string natives_sha1 = hex_text(*sha1(natives_jar));
    // Since path is used for both the address and the target, an entry must lead to the same text
    // in both places. For g:m:1 with the bare base as url that is g/m/1/m-1.jar.
    struct Case {
        const char* label;
        json entry;
        std::string path;  // on the fake and below the libraries folder
        std::string bytes;
    };
    json plain = artifact("x:plain:1", "x/plain.jar", url("/x/plain.jar"));
    plain["downloads"]["artifact"]["sha1"] = hex_text(*sha1("plain"));
    json natives_entry = artifact("x:n:1:natives-windows", "x/n-natives-windows.jar", url("/x/n-natives-windows.jar"));
    natives_entry["downloads"]["artifact"]["sha1"] = natives_sha1;
    const Case cases[] = {
        {"artifact", plain, "x/plain.jar", "plain"},
        {"natives", natives_entry, "x/n-natives-windows.jar", natives_jar},
        {"maven", {{"name", "g:m:1"}, {"url", url("")}, {"sha1", hex_text(*sha1("maven"))}}, "g/m/1/m-1.jar", "maven"},
    };
    // The changed body goes first, while the target does not exist yet, so a file found afterwards
    // could only come from the failed download. The second call succeeds with the same entry,
    // which shows that a refused body leaves nothing behind that blocks another try.
    for (const auto& c : cases) {
        json list = json::array({c.entry});
        services.serve("/" + c.path, c.bytes + " changed on the way");
        auto failed = install_libraries(fresh_pool(), library_files(&list, libraries, "windows"), natives);
        ASSERT_FALSE(failed) << c.label;
        EXPECT_EQ(failed.error(), "Download fehlgeschlagen: " + url("/" + c.path) + " (Prüfsumme stimmt nicht)");
        EXPECT_FALSE(fs::exists(libraries / c.path)) << c.label;

        services.serve("/" + c.path, c.bytes);
        auto installed = install_libraries(fresh_pool(), library_files(&list, libraries, "windows"), natives);
        ASSERT_TRUE(installed) << c.label << ": " << installed.error();
        EXPECT_EQ(*installed, ClasspathList{libraries / c.path});
    }
    // Only the jar of the natives case holds lib.dll, so its presence shows that the accepted jar
    // was unpacked as well.
    EXPECT_TRUE(fs::is_regular_file(natives / "lib.dll"));
}

// Neither address is served, and the error is that of the first entry in the list. The call
// returns no partial classpath.
TEST_F(InstallLibraries, FirstFailedDownloadEndsTheCall) {
    json list = json::array({{{"name", "g:missing:1"}, {"url", url("/maven")}}, artifact("x:p:1", "p.jar", url("/p.jar"))});
    auto classpath = install_libraries(fresh_pool(), library_files(&list, libraries, "linux"), natives);
    ASSERT_FALSE(classpath);
    EXPECT_EQ(classpath.error(),
              "Download fehlgeschlagen: " + url("/maven/g/missing/1/missing-1.jar") + " (HTTP 404 Not Found)");
    EXPECT_FALSE(fs::exists(libraries / "g/missing/1/missing-1.jar"));
    EXPECT_FALSE(fs::exists(libraries / "p.jar"));
    // A value that is no array counts as an empty list, not as an error.
    json not_a_list = json::object();
    EXPECT_TRUE(install_libraries(fresh_pool(), library_files(&not_a_list, libraries), natives)->empty());
}

}  // namespace
