/*
 * Checks the pieces a Java launch command is built from: folders and classpath as text, the
 * program name, placeholder values, JVM and game arguments, and proxy properties. The texts from
 * command_line_paths fill placeholders and also serve as the fallback library path and classpath.
 * Paths are the hard part, as Java on Windows can read only what fits the system code page. A
 * CodePage made of two functions stands for that system, so its rules can be tested elsewhere too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "game/launch_command.h"
#include "platform/path_text.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Args = std::vector<std::string>;

Settings with_memory(std::uint32_t ram_gb) {
    Settings settings;
    settings.ram_gb = ram_gb;
    return settings;
}

// The paths of a launch in "/g", with natives in "/n".
CommandLinePaths paths(const std::string& classpath) { return CommandLinePaths{"/g", "/g/assets", "/n", classpath}; }

Settings full_screen() {
    Settings settings;
    settings.fullscreen = true;
    return settings;
}

TEST(CommandLinePaths, OnTheHostEveryPathStaysAsItIsAndTheClasspathIsJoinedWithTheSeparatorOnly) {
    const fs::path game = fs::path("/g") / u8"Zoë O'Brien";
    const ClasspathList list{game / "a.jar", "/g/b c.jar"};
    // The empty code page argument leaves every path as it is; spaces, the apostrophe and "ë" get
    // no quoting or escaping.
    const auto paths = command_line_paths(game, game / "natives", list, {}, ";");
    ASSERT_TRUE(paths) << paths.error();
    EXPECT_EQ(paths->game_dir, path_text(game));
    EXPECT_EQ(paths->assets_dir, path_text(game / "assets"));
    EXPECT_EQ(paths->natives_dir, path_text(game / "natives"));
    EXPECT_EQ(paths->classpath, path_text(game / "a.jar") + ";/g/b c.jar");
    EXPECT_EQ(command_line_paths(game, game, {})->classpath, "");
#ifdef _WIN32
    EXPECT_EQ(command_line_paths(game, game, list)->classpath, path_text(game / "a.jar") + ";/g/b c.jar");
#else
    EXPECT_EQ(command_line_paths(game, game, list)->classpath, path_text(game / "a.jar") + ":/g/b c.jar");
    // Linux hands Java its arguments as bytes: any letter stays.
    const fs::path cyrillic = fs::path("/home") / u8"Дмитрий" / ".minecraft";
    EXPECT_EQ(command_line_paths(cyrillic, cyrillic, {cyrillic / "a.jar"})->classpath, path_text(cyrillic / "a.jar"));
    EXPECT_EQ(java_program(path_text(cyrillic / "java")), path_text(cyrillic / "java"));
#endif
}

// Windows with code page 1252 as far as these paths go: a letter beyond
// Latin-1 does not fit (in UTF-8 its first byte is 0xC4 or more); the volume
// keeps the short forms given.
CodePage latin1_code_page(std::map<fs::path, fs::path> short_forms) {
    return CodePage{
        .fits = [](const fs::path& path) {
            // Letters up to U+00FF start with a byte below 0xC4: "ë" is C3 AB and fits, "Д" is D0
            // 94 and does not. The cast matters because where char is signed these bytes are
            // negative and would never reach 0xC4.
            const std::string text = path_text(path);
            return std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0xC4; });
        },
        .short_form = [short_forms](const fs::path& path) -> std::optional<fs::path> {
            // The map is captured by value, so the CodePage can outlive the argument it was made
            // from.
            const auto found = short_forms.find(path);
            if (found == short_forms.end()) return std::nullopt;
            return found->second;
        },
    };
}

// The error that command_line_paths and java_program must both give, naming the full path asked
// for rather than a short form that did not fit.
std::string not_readable(const fs::path& path) {
    return "Java kann den Pfad '" + path_text(path) +
           "' nicht lesen: Er enthält Zeichen außerhalb der Codepage des Systems, und Windows hat für ihn keinen "
           "kurzen 8.3-Namen.";
}

TEST(CommandLinePaths, OutsideTheCodePageTheGameFolderIsTheBaseAndOtherPathsTakeTheirShortForm) {
    const fs::path user = fs::path("/Users") / u8"Дмитрий Ayşe Michał";
    const fs::path game = user / "AppData" / "Roaming" / ".minecraft";
    const fs::path natives = game / "versions" / "26.1" / "natives";
    const fs::path library = game / "libraries" / "a.jar";
    const fs::path client = game / "versions" / "26.1" / "26.1.jar";
    const fs::path outside = user / "extra.jar";
    const fs::path outside_short = fs::path("/Users") / "DMITRI~1" / "extra.jar";

    const auto paths = command_line_paths(game, natives, {library, client, outside},
                                          latin1_code_page({{outside, outside_short}}), ";");
    ASSERT_TRUE(paths) << paths.error();
    // The unreadable letters are in the folders above, so leaving those out makes the rest plain:
    // "libraries/a.jar" fits. Such relative texts hold only while Java runs with the game folder
    // as its working directory.
    EXPECT_EQ(paths->game_dir, ".");
    EXPECT_EQ(paths->assets_dir, "assets");
    EXPECT_EQ(paths->natives_dir, path_text(fs::path("versions") / "26.1" / "natives"));
    EXPECT_EQ(paths->classpath, path_text(fs::path("libraries") / "a.jar") + ";" +
                                    path_text(fs::path("versions") / "26.1" / "26.1.jar") + ";" +
                                    path_text(outside_short));

    // A path of the game folder whose own part below it does not fit either.
    const fs::path cyrillic_jar = fs::path("/g") / "libraries" / u8"библиотека.jar";
    const fs::path cyrillic_short = fs::path("/g") / "libraries" / "BIBLIO~1.JAR";
    struct Case {
        const char* what;
        ClasspathList classpath;
        std::map<fs::path, fs::path> short_forms;
        std::expected<std::string, std::string> classpath_text;
    };
    // In the second row the short form still has the Cyrillic user folder in it, so it counts as
    // none. In the third the game folder "/g" fits and the jar's own name does not; leaving out
    // the folder would not help, so the whole short path is used.
    const Case cases[] = {
        {"outside, no short form", {outside}, {}, std::unexpected(not_readable(outside))},
        {"short form that does not fit", {outside}, {{outside, user / "EXTRA~1.JAR"}},
         std::unexpected(not_readable(outside))},
        {"below the folder, short form", {cyrillic_jar}, {{cyrillic_jar, cyrillic_short}}, path_text(cyrillic_short)},
        {"below the folder, no short form", {cyrillic_jar}, {}, std::unexpected(not_readable(cyrillic_jar))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path base = c.classpath.front() == cyrillic_jar ? fs::path("/g") : game;
        const auto made = command_line_paths(base, base / "natives", c.classpath, latin1_code_page(c.short_forms), ";");
        if (c.classpath_text) {
            ASSERT_TRUE(made) << made.error();
            EXPECT_EQ(made->classpath, *c.classpath_text);
        } else {
            EXPECT_EQ(made, std::unexpected(c.classpath_text.error()));
        }
    }
}

TEST(JavaProgram, ABareNameOrFittingPathStaysAndAnotherPathTakesItsShortForm) {
    const fs::path fitting = fs::path("/Users") / u8"Zoë O'Brien" / "jdk 25" / "bin" / "java.exe";
    // java_program is given no base folder to be relative to, so a path that does not fit needs a
    // short form or ends in an error.
    const fs::path foreign = fs::path("/Users") / u8"Дмитрий" / "jdk 25" / "bin" / "java.exe";
    const fs::path foreign_short = fs::path("/Users") / "5F3C~1" / "JDK25~1" / "bin" / "java.exe";
    const CodePage code_page = latin1_code_page({{foreign, foreign_short}});
    EXPECT_EQ(java_program("java", code_page), "java");
    EXPECT_EQ(java_program(path_text(fitting), code_page), path_text(fitting));
    EXPECT_EQ(java_program(path_text(foreign), code_page), path_text(foreign_short));
    EXPECT_EQ(java_program(path_text(foreign), latin1_code_page({})), std::unexpected(not_readable(foreign)));
}

TEST(BuildPlaceholders, FillsEveryNameOfTheLaunch) {
    // Only the session, paths and asset index are passed in; version, user type and launcher
    // values are fixed. "clientid" and "auth_xuid" are present with empty values, and the map is
    // compared whole, so an added or dropped name shows up here.
    auto map = build_placeholders(Session{"uuid-1", "Steve", "token"},
                                  CommandLinePaths{"/g", "/g/assets", "/g/versions/26.1/natives", "CP"}, "29");
    EXPECT_EQ(map, (PlaceholderMap{{"auth_player_name", "Steve"}, {"version_name", "26.1"}, {"game_directory", "/g"},
                                   {"assets_root", "/g/assets"}, {"assets_index_name", "29"}, {"auth_uuid", "uuid-1"},
                                   {"auth_access_token", "token"}, {"clientid", ""}, {"auth_xuid", ""},
                                   {"user_type", "msa"}, {"version_type", "release"},
                                   {"natives_directory", "/g/versions/26.1/natives"}, {"launcher_name", "KorvaneClient"},
                                   {"launcher_version", "0.2.7"}, {"classpath", "CP"}}));
}

TEST(BuildArguments, ModernDescriptionUsesItsOwnArgumentsThenMemoryAndFullScreen) {
    json version = {{"arguments",
                     {{"jvm", {"-Djava.library.path=${natives_directory}", "-cp", "${classpath}"}},
                      {"game", {"--xuid", "${auth_xuid}", "--username", "${auth_player_name}"}}}}};
    // The inner and trailing spaces belong to one argument and must be neither trimmed nor split.
    json profile = {{"arguments", {{"jvm", {"-DFabricMcEmu= net.minecraft.client.main.Main "}}}}};
    PlaceholderMap map{{"natives_directory", "/n"}, {"classpath", "/a.jar"}, {"auth_xuid", ""}, {"auth_player_name", "S"}};

    // The order is version, profile, memory. The given paths add nothing, since the version's own
    // arguments already name library path and classpath.
    EXPECT_EQ(build_jvm_arguments(version, profile, with_memory(8), map, paths("/a.jar")),
              (Args{"-Djava.library.path=/n", "-cp", "/a.jar", "-DFabricMcEmu= net.minecraft.client.main.Main ",
                    "-Xmx8G"}));
    // An empty value stays as an argument of its own; dropping it would make "--username" the
    // value of "--xuid".
    EXPECT_EQ(build_game_arguments(version, full_screen(), map),
              (Args{"--xuid", "", "--username", "S", "--fullscreen"}));
    EXPECT_EQ(build_game_arguments(version, Settings{}, map), (Args{"--xuid", "", "--username", "S"}));
}

TEST(BuildArguments, DescriptionWithoutArgumentsGetsLibraryPathAndClasspathAfterMemory) {
    json version = {{"mainClass", "M"}, {"minecraftArguments", "--username ${auth_player_name}"}};
    // Library path and classpath come straight from the paths here, as the placeholder map is
    // empty. A setting of 0 GB is raised to 1.
    EXPECT_EQ(build_jvm_arguments(version, json::object(), with_memory(0), {}, paths("/a.jar:/b.jar")),
              (Args{"-Xmx1G", "-Djava.library.path=/n", "-cp", "/a.jar:/b.jar"}));
    // The "minecraftArguments" text is not read, so no game arguments come out.
    EXPECT_TRUE(build_game_arguments(version, Settings{}, {}).empty());
    // Any "arguments" member, even one that is not an object, switches those three off.
    EXPECT_EQ(build_jvm_arguments({{"arguments", 0}}, json::object(), with_memory(2), {}, paths("/a.jar")),
              Args{"-Xmx2G"});
}

}  // namespace

TEST(ProxyJvmArguments, ProxyBecomesJavasPropertiesAndNoProxyAddsNothing) {
    EXPECT_TRUE(proxy_jvm_arguments(std::nullopt).empty());
    // Java keeps separate settings for https and http, so one proxy fills both pairs; an empty
    // bypass list adds no property.
    EXPECT_EQ(proxy_jvm_arguments(GameProxy{.host = "proxy.example", .port = "3128", .bypass = {}}),
              (std::vector<std::string>{"-Dhttps.proxyHost=proxy.example", "-Dhttps.proxyPort=3128",
                                        "-Dhttp.proxyHost=proxy.example", "-Dhttp.proxyPort=3128"}));
    // A SOCKS proxy needs just one pair. The brackets of an IPv6 host stay, and bypass patterns
    // are joined with "|", the separator Java expects.
    EXPECT_EQ(proxy_jvm_arguments(
                  GameProxy{.socks = true, .host = "[::1]", .port = "1080", .bypass = {"*.corp.example", "10.*"}}),
              (std::vector<std::string>{"-DsocksProxyHost=[::1]", "-DsocksProxyPort=1080",
                                        "-Dhttp.nonProxyHosts=*.corp.example|10.*"}));
}
