#include "game/mods.h"

#include "core/os_error.h"
#include "core/whole_file.h"
#include "game/download.h"
#include "game/download_pool.h"
#include "core/version.h"
#include "game/game_folders.h"
#include "game/installed_file.h"
#include "platform/folder_trust.h"
#include "platform/path_text.h"

std::string fabric_api_file() { return "fabric-api-" + std::string(FABRIC_API_VERSION) + ".jar"; }

namespace {

namespace fs = std::filesystem;

// The extension is what follows the last "."; a name whose only "." is its
// first character has none. Compared exactly: "MOD.JAR" is not a mod JAR.
bool is_mod_jar(const std::string& file_name) {
    std::size_t dot = file_name.rfind('.');
    return dot != std::string::npos && dot != 0 && file_name.substr(dot + 1) == "jar";
}

std::expected<void, std::string> copy_mods_from(const fs::path& source, const fs::path& mods_dir,
                                                const PollClock& clock, const EventSender& sender) {
    std::error_code error;
    if (!fs::is_directory(source, error)) return {};
    // A launcher kept in the game folder has the mods folder as a source:
    // copying a JAR over itself would first remove it.
    if (fs::equivalent(source, mods_dir, error)) return {};
    fs::directory_iterator entries(source, error);
    if (error) return std::unexpected(os_error_text(error));
    for (; entries != fs::directory_iterator(); entries.increment(error)) {
        if (error) break;
        const std::string file_name = path_text(entries->path().filename());
        if (!is_mod_jar(file_name)) continue;
        const auto content = read_whole_file(entries->path());
        // A copy that failed is not announced; the stage goes on either way.
        if (content && place_file(mods_dir / entries->path().filename(), *content, clock))
            sender.send(event::Log{"Mod installiert: " + file_name});
    }
    return {};
}

}  // namespace

std::vector<fs::path> mod_source_folders(const std::optional<fs::path>& executable) {
    std::vector<fs::path> folders;
    if (executable && executable->has_parent_path()) {
        const fs::path folder = executable->parent_path();
        folders.push_back(folder / "mods");
        folders.push_back(folder / "resources" / "mods");
    }
    folders.push_back(fs::path("resources") / "mods");
    return folders;
}

std::vector<fs::path> trusted_mod_sources(const std::vector<fs::path>& folders,
                                          const std::optional<fs::path>& executable, const EventSender& sender) {
    std::vector<fs::path> trusted;
    for (const auto& folder : folders) {
        std::error_code error;
        if (!fs::is_directory(folder, error)) continue;
        if (only_user_can_fill(folder, executable)) {
            trusted.push_back(folder);
        } else {
            sender.send(event::Log{"Mod-Ordner übergangen, andere Benutzer können hineinschreiben: " +
                                   path_text(fs::absolute(folder, error))});
        }
    }
    return trusted;
}

std::expected<void, std::string> install_mods(DownloadPool& pool, const fs::path& game_dir,
                                              const Download& fabric_api,
                                              const std::vector<fs::path>& source_folders, const EventSender& sender,
                                              const CreationFailed& creation_failed) {
    const GameFolders folders = game_folders(game_dir);
    const fs::path& mods_dir = folders.mods;
    std::error_code error;
    fs::create_directories(mods_dir, error);
    if (error) {
        if (creation_failed) creation_failed(error);
        return std::unexpected(os_error_text(error));
    }
    sender.send(event::Status{"Fabric API installieren …"});
    if (auto done = pool.files({fabric_api}, {.creation_failed = creation_failed});
        !done)
        return done;
    for (const auto& source : source_folders) {
        if (auto copied = copy_mods_from(source, mods_dir, pool.clock(), sender); !copied) return copied;
    }
    return {};
}
