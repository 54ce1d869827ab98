#include "game/launch_command.h"


#include "core/version.h"
#include "platform/path_text.h"
#include "net/json_lookup.h"

std::string classpath_text(const ClasspathList& classpath, std::string_view separator) {
    std::string text;
    for (std::size_t i = 0; i < classpath.size(); ++i) {
        if (i > 0) text += separator;
        text += path_text(classpath[i]);
    }
    return text;
}

PlaceholderMap build_placeholders(const Session& session, const std::filesystem::path& game_dir,
                                  const std::filesystem::path& natives_dir, const std::string& asset_index_name,
                                  const std::string& classpath) {
    return PlaceholderMap{
        {"auth_player_name", session.name},
        {"version_name", std::string(MINECRAFT_VERSION)},
        {"game_directory", path_text(game_dir)},
        {"assets_root", path_text(game_dir / "assets")},
        {"assets_index_name", asset_index_name},
        {"auth_uuid", session.uuid},
        {"auth_access_token", session.access_token},
        {"clientid", ""},
        {"auth_xuid", ""},
        {"user_type", "msa"},
        {"version_type", "release"},
        {"natives_directory", path_text(natives_dir)},
        {"launcher_name", "KorvaneClient"},
        {"launcher_version", std::string(LAUNCHER_VERSION)},
        {"classpath", classpath},
    };
}

std::vector<std::string> build_jvm_arguments(const nlohmann::json& version, const nlohmann::json& profile,
                                             const Settings& settings, const PlaceholderMap& placeholders,
                                             const std::filesystem::path& natives_dir, const std::string& classpath) {
    std::vector<std::string> arguments = collect_arguments(json_at(version, {"arguments", "jvm"}), placeholders);
    for (auto& argument : collect_arguments(json_at(profile, {"arguments", "jvm"}), placeholders)) {
        arguments.push_back(std::move(argument));
    }
    arguments.push_back("-Xmx" + std::to_string(settings.ram_gb == 0 ? 1 : settings.ram_gb) + "G");
    // Old descriptions without "arguments" do not name the library path or the classpath themselves.
    if (json_at(version, {"arguments"}) == nullptr) {
        arguments.push_back("-Djava.library.path=" + path_text(natives_dir));
        arguments.push_back("-cp");
        arguments.push_back(classpath);
    }
    return arguments;
}

std::vector<std::string> build_game_arguments(const nlohmann::json& version, const Settings& settings,
                                              const PlaceholderMap& placeholders) {
    std::vector<std::string> arguments = collect_arguments(json_at(version, {"arguments", "game"}), placeholders);
    if (settings.fullscreen) arguments.push_back("--fullscreen");
    return arguments;
}
