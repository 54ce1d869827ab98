#include "stand_in_run.h"

#include <fstream>

#include "event_record.h"
#include "fixtures_game.h"
#include "platform/executable_path.h"

// After the fake server's winsock2.h.
#include <windows.h>

namespace {

namespace fs = std::filesystem;

// Game arguments that need quoting on a Windows command line: blanks, quotes,
// backslashes before a quote and at the end, a tab, non-ASCII text.
const std::vector<std::string> AWKWARD_ARGUMENTS = {
    "--quoted",   "say \"hi\" to \"Zoë\"",
    "--trailing", "C:\\Program Files\\Zoë O'Brien\\",
    "--escaped",  "a\\\\\"b\\",
    "--tab",      "x\ty",
    "--plain",    "back\\slash\\path",
};

}  // namespace

std::string utf8(const fs::path& path) {
    // u8string gives UTF-8 whatever the ANSI code page is, so letters that the code page lacks
    // survive; its char8_t units are then copied one by one into a plain string.
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string short_form(const fs::path& path) {
    std::wstring buffer(32768, L'\0');
    // On success the call returns the length without the terminator, so the resize cuts off the
    // unused zeros. On failure it returns 0 and the result is an empty string.
    buffer.resize(GetShortPathNameW(path.c_str(), buffer.data(), static_cast<DWORD>(buffer.size())));
    return utf8(fs::path(buffer));
}

StandInRun::StandInRun(const fs::path& user_folder) : user(dir.path() / user_folder) {
    fs::create_directories(java.parent_path());
    // The copy gives each fixture object its own java.exe folder, so a report found there can't
    // stem from another test's run. A missing source file throws here, before the test body.
    fs::copy_file(executable_path().value().parent_path() / "java.exe", java);
    GameFixtureOptions options;
    options.extra_game_arguments = AWKWARD_ARGUMENTS;
    build_game_fixture(services.base(), options).publish(services);
}

std::vector<std::string> StandInRun::run(const Settings& settings, const fs::path& game_folder) {
    auto [sender, receiver] = make_event_channel();
    // The worker has returned before the channel is drained, so the list is read in one go after
    // the run.
    game_worker(session, settings, sender, [] {}, {}, services.targets(game_folder));
    return describe_all(drain_all(receiver));
}

Settings StandInRun::stand_in_settings() const {
    return Settings{.ram_gb = 2, .java_path = utf8(java), .auto_update = true, .fullscreen = false};
}

std::optional<StandInReport> StandInRun::report() const {
    std::ifstream in(java.parent_path() / "java-stand-in-report.txt", std::ios::binary);
    if (!in) return std::nullopt;
    StandInReport report;
    // Lines match by prefix, and those with no known prefix are skipped. "arg:" may repeat and
    // keeps file order; for the other keys the last line wins, and an absent one leaves the
    // field's default. A bare "arg:" still adds an empty string, which the empty --xuid value
    // relies on.
    for (std::string line; std::getline(in, line);) {
        auto value = [&](std::string_view key) -> std::optional<std::string> {
            if (!line.starts_with(key)) return std::nullopt;
            return line.substr(key.size());
        };
        if (auto v = value("arg:")) report.arguments.push_back(*v);
        else if (auto v = value("program=")) report.program = *v;
        else if (auto v = value("unopened=")) report.unopened = *v;
        else if (auto v = value("cwd=")) report.cwd = *v;
        else if (auto v = value("pid=")) report.pid = static_cast<std::uint32_t>(std::stoul(*v));
        else if (auto v = value("parsers_agree=")) report.parsers_agree = *v == "yes";
        else if (auto v = value("foreign_handles=")) report.foreign_handles = *v;
    }
    return report;
}

std::vector<std::string> StandInRun::expected_arguments(const fs::path& game_folder, bool fullscreen,
                                                        Paths paths) const {
    // Each path of the game folder as the absolute path the launcher joins
    // from the documents' names, and relative to the folder.
    struct GamePath {
        // Joining keeps the forward slashes inside the literals below, so the absolute form mixes
        // separators, while the relative form has backslashes only. Both are compared as exact
        // text.
        fs::path absolute;
        const char* relative;
    };
    const auto text = [&](const GamePath& path) {
        return paths == Paths::Absolute ? utf8(path.absolute) : std::string(path.relative);
    };
    const fs::path libraries = game_folder / "libraries";
    const GamePath classpath[] = {
        {libraries / "com/example/alpha/1.0/alpha-1.0.jar", R"(libraries\com\example\alpha\1.0\alpha-1.0.jar)"},
        {libraries / "org/lwjgl/lwjgl/3.3.3/lwjgl-3.3.3-natives-windows.jar",
         R"(libraries\org\lwjgl\lwjgl\3.3.3\lwjgl-3.3.3-natives-windows.jar)"},
        {game_folder / "versions" / "26.1" / "26.1.jar", R"(versions\26.1\26.1.jar)"},
        {libraries / "net/fabricmc/fabric-loader/0.19.3/fabric-loader-0.19.3.jar",
         R"(libraries\net\fabricmc\fabric-loader\0.19.3\fabric-loader-0.19.3.jar)"},
        {libraries / "org/ow2/asm/asm/9.9/asm-9.9.jar", R"(libraries\org\ow2\asm\asm\9.9\asm-9.9.jar)"},
    };
    std::string classpath_text;
    // The separator goes before each entry but the first: a, then a;b, then a;b;c. Entry order
    // counts, since the whole class path is compared as one argument.
    for (const GamePath& entry : classpath) classpath_text += (classpath_text.empty() ? "" : ";") + text(entry);
    // Order and count matter here, empty value included. -Xmx2G belongs to the ram_gb of 2 in
    // stand_in_settings, so a run with other settings won't match this list.
    std::vector<std::string> arguments{
        "-Dkorvane.host=windows",
        "-Djava.library.path=" + text({game_folder / "versions" / "26.1" / "natives", R"(versions\26.1\natives)"}),
        "-cp",
        classpath_text,
        "-DFabricMcEmu= net.minecraft.client.main.Main ",
        "-Xmx2G",
        "KorvaneFakeGame",
        "--username", session.name,
        "--version", "26.1",
        "--gameDir", text({game_folder, "."}),
        "--assetsDir", text({game_folder / "assets", "assets"}),
        "--assetIndex", "29",
        "--uuid", session.uuid,
        "--accessToken", session.access_token,
        "--xuid", "",
        "--userType", "msa",
        "--versionType", "release",
    };
    arguments.insert(arguments.end(), AWKWARD_ARGUMENTS.begin(), AWKWARD_ARGUMENTS.end());
    if (fullscreen) arguments.push_back("--fullscreen");
    return arguments;
}
