#pragma once
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/session.h"
#include "core/settings.h"
#include "game/host_platform.h"
#include "game/libraries.h"
#include "game/version_metadata.h"
#include "net/proxy_choice.h"
#include "platform/ansi_path.h"

// How the system hands a path to java.exe, which reads its command line
// through the ANSI code page: whether the path arrives as written, and its
// short 8.3 form. The host's by default; tests pass Windows' behaviour.
struct CodePage {
    std::function<bool(const std::filesystem::path&)> fits = fits_ansi_code_page;
    std::function<std::optional<std::filesystem::path>(const std::filesystem::path&)> short_form = short_path_form;
};

// The paths of one launch as the Java command line names them. Each is the
// path as it is where it fits the code page (always on Linux); otherwise one
// in the game folder, the game's working folder, is given relative to it
// ("." for the folder itself), and any other in its short form.
struct CommandLinePaths {
    std::string game_dir;
    std::string assets_dir;
    std::string natives_dir;
    std::string classpath;  // the entries joined by the separator, in list order
};

// Fails with a German text naming the first path that none of the forms fits.
std::expected<CommandLinePaths, std::string> command_line_paths(const std::filesystem::path& game_dir,
                                                                const std::filesystem::path& natives_dir,
                                                                const ClasspathList& classpath,
                                                                const CodePage& code_page = {},
                                                                std::string_view separator = CLASSPATH_SEPARATOR);

// The Java command as it is started: a bare name, or a path that fits the code
// page, as it is; any other path in its short form (java.exe finds its runtime
// by its own path). Fails like command_line_paths.
std::expected<std::string, std::string> java_program(const std::string& java, const CodePage& code_page = {});

PlaceholderMap build_placeholders(const Session& session, const CommandLinePaths& paths,
                                  const std::string& asset_index_name);

// The version's and then the profile's JVM arguments, "-Xmx{ram_gb}G", and for
// a version description without "arguments" the library path and classpath.
std::vector<std::string> build_jvm_arguments(const nlohmann::json& version, const nlohmann::json& profile,
                                             const Settings& settings, const PlaceholderMap& placeholders,
                                             const CommandLinePaths& paths);

// The run's proxy as Java's system properties, to follow the other JVM
// arguments: host and port for http and https (or SOCKS), and the hosts that
// go direct. Nothing without a proxy.
std::vector<std::string> proxy_jvm_arguments(const std::optional<GameProxy>& proxy);

// The version's game arguments, then "--fullscreen" when chosen.
std::vector<std::string> build_game_arguments(const nlohmann::json& version, const Settings& settings,
                                              const PlaceholderMap& placeholders);
