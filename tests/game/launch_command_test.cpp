#include <gtest/gtest.h>

#include <filesystem>

#include "game/launch_command.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Args = std::vector<std::string>;

Settings with_memory(std::uint32_t ram_gb) {
    Settings settings;
    settings.ram_gb = ram_gb;
    return settings;
}

Settings full_screen() {
    Settings settings;
    settings.fullscreen = true;
    return settings;
}

TEST(ClasspathText, JoinsWithTheSeparatorOnly) {
    ClasspathList list{"/g/a.jar", "/g/b c.jar"};
    EXPECT_EQ(classpath_text(list, ";"), "/g/a.jar;/g/b c.jar");
#ifdef _WIN32
    EXPECT_EQ(classpath_text(list), "/g/a.jar;/g/b c.jar");
#else
    EXPECT_EQ(classpath_text(list), "/g/a.jar:/g/b c.jar");
#endif
    EXPECT_EQ(classpath_text({}), "");
}

TEST(BuildPlaceholders, FillsEveryNameOfTheLaunch) {
    auto map = build_placeholders(Session{"uuid-1", "Steve", "token"}, "/g", "/g/versions/26.1/natives", "29", "CP");
    EXPECT_EQ(map, (PlaceholderMap{{"auth_player_name", "Steve"}, {"version_name", "26.1"}, {"game_directory", "/g"},
                                   {"assets_root", (std::filesystem::path("/g") / "assets").string()}, {"assets_index_name", "29"}, {"auth_uuid", "uuid-1"},
                                   {"auth_access_token", "token"}, {"clientid", ""}, {"auth_xuid", ""},
                                   {"user_type", "msa"}, {"version_type", "release"},
                                   {"natives_directory", "/g/versions/26.1/natives"}, {"launcher_name", "KorvaneClient"},
                                   {"launcher_version", "0.2.7"}, {"classpath", "CP"}}));
}

TEST(BuildArguments, ModernDescriptionUsesItsOwnArgumentsThenMemoryAndFullScreen) {
    json version = {{"arguments",
                     {{"jvm", {"-Djava.library.path=${natives_directory}", "-cp", "${classpath}"}},
                      {"game", {"--xuid", "${auth_xuid}", "--username", "${auth_player_name}"}}}}};
    json profile = {{"arguments", {{"jvm", {"-DFabricMcEmu= net.minecraft.client.main.Main "}}}}};
    PlaceholderMap map{{"natives_directory", "/n"}, {"classpath", "/a.jar"}, {"auth_xuid", ""}, {"auth_player_name", "S"}};

    EXPECT_EQ(build_jvm_arguments(version, profile, with_memory(8), map, "/n", "/a.jar"),
              (Args{"-Djava.library.path=/n", "-cp", "/a.jar", "-DFabricMcEmu= net.minecraft.client.main.Main ",
                    "-Xmx8G"}));
    EXPECT_EQ(build_game_arguments(version, full_screen(), map),
              (Args{"--xuid", "", "--username", "S", "--fullscreen"}));
    EXPECT_EQ(build_game_arguments(version, Settings{}, map), (Args{"--xuid", "", "--username", "S"}));
}

TEST(BuildArguments, DescriptionWithoutArgumentsGetsLibraryPathAndClasspathAfterMemory) {
    json version = {{"mainClass", "M"}, {"minecraftArguments", "--username ${auth_player_name}"}};
    EXPECT_EQ(build_jvm_arguments(version, json::object(), with_memory(0), {}, "/n", "/a.jar:/b.jar"),
              (Args{"-Xmx1G", "-Djava.library.path=/n", "-cp", "/a.jar:/b.jar"}));
    EXPECT_TRUE(build_game_arguments(version, Settings{}, {}).empty());
    // Any "arguments" member, even one that is not an object, switches those three off.
    EXPECT_EQ(build_jvm_arguments({{"arguments", 0}}, json::object(), with_memory(2), {}, "/n", "/a.jar"),
              Args{"-Xmx2G"});
}

}  // namespace
