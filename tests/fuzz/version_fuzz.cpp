// A version description (and, read as one, the version manifest) as the
// launcher reads it: the version address, the client address, the library
// files for either system, the JVM and game arguments and the main class.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "below_folder.h"
#include "fuzz_check.h"
#include "game/fabric.h"
#include "game/launch_command.h"
#include "game/libraries.h"
#include "game/version_metadata.h"
#include "net/http_json.h"
#include "net/json_lookup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto version = parse_json(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!version) return 0;
    (void)find_version_url(*version);
    (void)json_string(*version, {"downloads", "client", "url"});

    const std::filesystem::path libraries_dir = "/game/libraries";
    for (std::string_view os_name : {"linux", "windows"}) {
        for (const auto& file : library_files(json_at(*version, {"libraries"}), libraries_dir, os_name)) {
            FUZZ_CHECK(below_folder(file.download.destination, libraries_dir));
        }
    }

    const Settings settings{.ram_gb = 2, .java_path = "", .auto_update = true, .fullscreen = true};
    const CommandLinePaths paths{"/game", "/game/assets", "/game/natives", "/a.jar:/b.jar"};
    const PlaceholderMap placeholders = build_placeholders(Session{"uuid", "Steve", "token"}, paths, "29");
    (void)build_jvm_arguments(*version, nlohmann::json::object(), settings, placeholders, paths);
    (void)build_game_arguments(*version, settings, placeholders);
    (void)choose_main_class(nlohmann::json::object(), *version);
    return 0;
}
