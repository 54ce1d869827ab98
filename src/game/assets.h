#pragma once
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/event_queue.h"
#include "game/download.h"
class DownloadPool;

// The objects an asset index lists, in ascending order of their names: each
// is fetched from asset_base_url/{first two characters of the hash}/{hash}
// into the same place below objects_dir. An object whose hash is missing,
// shorter than two characters or would leave objects_dir stays an empty entry.
std::vector<std::optional<Download>> asset_downloads(const nlohmann::json& index, const std::string& asset_base_url,
                                                     const std::filesystem::path& objects_dir);

struct AssetIndex {
    std::string name;  // "legacy" when the version description names none
    nlohmann::json index;
};

// An index's name and the objects it lists (asset_downloads), as read once.
struct AssetObjects {
    std::string name;
    std::vector<std::optional<Download>> downloads;
};

struct GameFolders;
// The objects of an index (asset_downloads) below the game folders' objects folder.
AssetObjects asset_objects(const AssetIndex& index, const std::string& asset_base_url, const GameFolders& folders);

// Where the version description's asset index is fetched from and kept:
// "Asset-Index ohne URL" when it names no address.
struct AssetIndexFile {
    std::string name;
    std::string url;
    std::filesystem::path path;  // under "assets/indexes" in the game folder
    std::optional<std::string> sha1;
    Download download() const { return Download{url, path, sha1}; }
};
std::expected<AssetIndexFile, std::string> asset_index_file(const nlohmann::json& version,
                                                            const std::filesystem::path& game_dir);

// The stored index when it is there and matches its stated SHA-1 (an index
// can be republished under the same id, and a stale one names the wrong
// objects); nothing otherwise.
std::optional<std::string> current_stored_index(const AssetIndexFile& file);

// The index read from its text, which must be UTF-8 and one JSON document.
std::expected<AssetIndex, std::string> read_asset_index(const AssetIndexFile& file, const std::string& text);

// The asset index named by the version description under "assets" in
// game_dir: fetched when missing, and again when the stored one differs from
// "assetIndex"."sha1" (the stale one stays until the new one has replaced
// it). A file that could not be created is told to creation_failed before the
// error returns.
std::expected<AssetIndex, std::string> load_asset_index(DownloadPool& pool, const nlohmann::json& version,
                                                        const std::filesystem::path& game_dir,
                                                        const CreationFailed& creation_failed = nullptr);

// Installs the asset index (as load_asset_index) and every object it lists,
// each checked against its hash, under "assets" in game_dir. Sends Progress
// 0.35 + 0.5 * i / n for every 40th object. Returns the index name ("legacy"
// when the description names none). The objects are fetched concurrently; the
// Progress for object i follows only once every object up to i is in place,
// so the events are those of fetching them in order. A file that could not be
// created is told to creation_failed before the error returns. The objects of
// an index the run has already read in place and current (read_ahead) are
// not read again.
std::expected<std::string, std::string> install_assets(DownloadPool& pool, const nlohmann::json& version,
                                                       const std::filesystem::path& game_dir,
                                                       const std::string& asset_base_url, const EventSender& sender,
                                                       const CreationFailed& creation_failed = nullptr,
                                                       const AssetObjects* read_ahead = nullptr);
