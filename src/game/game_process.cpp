#include "game/game_process.h"

#include <optional>

#include "core/os_error.h"
#include "core/run_stop.h"
#include "core/text_lines.h"
#include "core/utf8_text.h"
#include "core/whole_file.h"
#include "game/crash_hints.h"
#include "game/crash_report.h"
#include "game/game_folders.h"
#include "game/host_platform.h"
#include "game/java_check.h"
#include "game/refusal_hints.h"
#include "platform/executable_path.h"
#include "platform/path_text.h"
#include "platform/process.h"

namespace {

std::string joined(const std::vector<std::string_view>& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += '\n';
        text += lines[i];
    }
    return text;
}

// Sends each line of the log's tail as one Log event (an empty tail sends
// nothing) and returns the tail joined with "\n", read from the file once.
std::string send_log_tail(const std::filesystem::path& log_path, const EventSender& sender) {
    const auto text = read_whole_file(log_path);
    if (!text) return {};
    const auto lines = log_tail_lines(*text);
    std::string tail = joined(lines);
    if (!tail.empty()) {
        for (std::string_view line : lines) sender.send(event::Log{std::string(line)});
    }
    return tail;
}

// A started game and the time the file system stamped on its fresh launch log,
// taken before the game could write anything. The game's own files carry stamps
// of the same clock, which can lag the system clock by a tick, so a report the
// game writes right after its start is never older than this.
struct StartedGame {
    ChildProcess child;
    std::filesystem::file_time_type started;
};

// Refusals that Windows explains get their hint line first.
std::expected<StartedGame, std::string> start_game(const std::string& java, std::vector<std::string> arguments,
                                                   const std::filesystem::path& game_dir,
                                                   const std::filesystem::path& log_path, const EventSender& sender) {
    auto output = OutputFile::create(log_path);
    if (!output) {
        if (auto hint = folder_refusal_hint(output.error(), game_dir, executable_path(), java))
            sender.send(event::Log{std::move(*hint)});
        return std::unexpected("Konnte Log-Datei nicht anlegen: " + path_text(log_path));
    }
    std::error_code stamp_error;
    auto started = std::filesystem::last_write_time(log_path, stamp_error);
    if (stamp_error) started = std::filesystem::file_time_type::clock::now();
    auto error = output->duplicate();
    if (!error) return std::unexpected(os_error_text(error.error()));
    ProcessSpec spec{java, std::move(arguments), game_dir, &*output, &*error};
    spec.arguments_in_private_file = true;  // they hold the access token
    auto child = start_process(spec);
    if (!child) {
        if (auto hint = java_refusal_hint(child.error().error, java)) sender.send(event::Log{std::move(*hint)});
        return std::unexpected(
            "Java-Start fehlgeschlagen (" + java + "). Ist " + required_jdk() + " installiert bzw. der Pfad gesetzt?");
    }
    // The launcher's own handles on the log close here; the game keeps its copies.
    return StartedGame{std::move(*child), started};
}

// "-XX:ErrorFile=" in JVM_ERROR_FOLDER on Linux; nothing on Windows, where
// other users cannot read the game folder, or when the folder cannot be made private.
std::optional<std::string> jvm_error_file_argument(const std::filesystem::path& game_dir) {
    if constexpr (HOST_OS_NAME != "linux") return std::nullopt;
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::absolute(game_dir / JVM_ERROR_FOLDER, error);
    if (error) return std::nullopt;
    std::filesystem::create_directory(folder, error);  // never the game folder itself
    if (!error) std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
    if (error) return std::nullopt;
    return "-XX:ErrorFile=" + path_text(folder / "hs_err_pid%p.log");
}

}  // namespace

std::filesystem::path launch_log_path(const std::filesystem::path& game_dir) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(game_dir, error);
    return (error ? game_dir : absolute) / LAUNCH_LOG_NAME;
}

std::vector<std::string_view> log_tail_lines(std::string_view text) {
    if (!is_valid_utf8(text)) return {};
    std::vector<std::string_view> lines = split_lines(text);
    if (lines.size() > LOG_TAIL_LINES) lines.erase(lines.begin(), lines.end() - LOG_TAIL_LINES);
    return lines;
}

std::expected<void, std::string> spawn_game(const std::string& java, const std::vector<std::string>& jvm_arguments,
                                            const std::string& main_class,
                                            const std::vector<std::string>& game_arguments,
                                            const std::filesystem::path& game_dir, const EventSender& sender,
                                            const PollClock& clock) {
    std::vector<std::string> arguments = jvm_arguments;
    if (auto error_file = jvm_error_file_argument(game_dir)) arguments.push_back(std::move(*error_file));
    arguments.push_back(main_class);
    arguments.insert(arguments.end(), game_arguments.begin(), game_arguments.end());
    const std::filesystem::path log_path = launch_log_path(game_dir);
    auto game = start_game(java, std::move(arguments), game_dir, log_path, sender);
    if (!game) return std::unexpected(game.error());
    ChildProcess& child = game->child;

    const auto deadline = clock.now() + EARLY_EXIT_WINDOW;
    for (;;) {
        auto ended = child.exit_code();
        if (!ended) return std::unexpected(ended.error());
        if (*ended && **ended == 0) break;
        if (*ended) {
            const std::string tail = send_log_tail(log_path, sender);
            // Help for the causes the log or this run's crash report show, after the lines themselves.
            const CrashEvidence evidence{tail + "\n" + crash_report_since(game_dir, game->started),
                                         heap_gb(jvm_arguments), game_folders(game_dir).mods};
            for (auto& hint : crash_hints(evidence)) sender.send(event::Log{std::move(hint)});
            return std::unexpected("Minecraft wurde sofort beendet (Exit-Code " + std::to_string(**ended) +
                                   "). Details im Log: " + path_text(log_path));
        }
        if (clock.now() > deadline) break;
        clock.sleep(EXIT_POLL_INTERVAL);
        // Released unwatched, like a game that survived the watch; it may
        // still be starting, so its arguments stay where Java reads them.
        if (clock.stop.stop_requested()) {
            child.keep_argument_file();
            return std::unexpected(std::string(RUN_STOPPED));
        }
    }
    sender.send(event::GameStarted{});
    return {};
}
