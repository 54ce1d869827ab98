// The Fabric loader profile as the launcher reads it: its library files merged
// into the game's classpath, its main class and its JVM arguments.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "below_folder.h"
#include "fuzz_check.h"
#include "game/fabric.h"
#include "game/launch_command.h"
#include "game/libraries.h"
#include "net/http_json.h"
#include "net/json_lookup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto profile = parse_json(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!profile) return 0;
    const std::filesystem::path libraries_dir = "/game/libraries";
    const ClasspathList game_classpath{libraries_dir / "org/ow2/asm/asm/9.9/asm-9.9.jar",
                                       "/game/versions/26.1/26.1.jar"};
    ClasspathList fabric;
    for (auto& file : library_files(json_at(*profile, {"libraries"}), libraries_dir)) {
        FUZZ_CHECK(below_folder(file.download.destination, libraries_dir));
        fabric.push_back(std::move(file.download.destination));
    }
    ClasspathList classpath = game_classpath;
    merge_classpath(classpath, fabric);
    // The game's entries stay first and in order; the profile adds at most its own.
    FUZZ_CHECK(classpath.size() >= game_classpath.size());
    FUZZ_CHECK(std::equal(game_classpath.begin(), game_classpath.end(), classpath.begin()));
    FUZZ_CHECK(classpath.size() <= game_classpath.size() + fabric.size());

    const nlohmann::json version = {{"mainClass", "net.minecraft.client.main.Main"}, {"arguments", nlohmann::json::object()}};
    FUZZ_CHECK(choose_main_class(*profile, version).has_value());
    const Settings settings;
    const CommandLinePaths paths{"/game", "/game/assets", "/game/natives", "/a.jar"};
    const PlaceholderMap placeholders = build_placeholders(Session{"uuid", "Steve", "token"}, paths, "29");
    (void)build_jvm_arguments(version, *profile, settings, placeholders, paths);
    return 0;
}
