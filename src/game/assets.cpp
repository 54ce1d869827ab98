#include "game/assets.h"

#include <fstream>
#include <sstream>

#include "core/hex_text.h"
#include "core/os_error.h"
#include "core/utf8_text.h"
#include "game/contained_path.h"
#include "game/download.h"
#include "net/http_json.h"
#include "net/json_lookup.h"
#include "platform/path_text.h"
#include "platform/sha1.h"

namespace {

constexpr std::size_t PROGRESS_EVERY = 40;

std::expected<std::string, std::string> read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::unexpected(os_error_text(std::error_code(errno, std::generic_category())));
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad()) return std::unexpected(os_error_text(std::error_code(errno, std::generic_category())));
    return std::move(content).str();
}

bool differs_from(const std::string& bytes, const std::optional<std::string>& stated) {
    if (!stated) return false;
    auto digest = sha1(bytes);
    return digest && hex_text(*digest) != *stated;
}

// The index's bytes, fetched when the file is missing or when its SHA-1
// differs from the stated one: an index can be republished under the same id,
// and a stale one names the wrong objects.
std::expected<std::string, std::string> current_index(HttpClient& client, const std::string& url,
                                                      const std::filesystem::path& path,
                                                      const std::optional<std::string>& stated) {
    if (auto done = download_file(client, url, path, stated); !done) return std::unexpected(done.error());
    auto bytes = read_file(path);
    if (!bytes || !differs_from(*bytes, stated)) return bytes;
    std::error_code error;
    std::filesystem::remove(path, error);
    if (error) return std::unexpected(os_error_text(error));
    if (auto done = download_file(client, url, path, stated); !done) return std::unexpected(done.error());
    return read_file(path);
}

// The first two characters (not bytes) of a hash, or nothing when it is shorter.
std::optional<std::string> hash_prefix(const std::string& hash) {
    std::size_t end = 0;
    for (int characters = 0; characters < 2; ++characters) {
        if (end >= hash.size()) return std::nullopt;
        ++end;
        while (end < hash.size() && (static_cast<unsigned char>(hash[end]) & 0xC0) == 0x80) ++end;
    }
    return hash.substr(0, end);
}

}  // namespace

std::vector<std::optional<Download>> asset_downloads(const nlohmann::json& index, const std::string& asset_base_url,
                                                     const std::filesystem::path& objects_dir) {
    std::vector<std::optional<Download>> downloads;
    const nlohmann::json* objects = json_at(index, {"objects"});
    if (objects == nullptr || !objects->is_object()) return downloads;
    downloads.reserve(objects->size());
    // nlohmann's objects are ordered maps: members come in ascending byte order.
    for (const auto& member : objects->items()) {
        auto hash = json_string(member.value(), {"hash"});
        auto prefix = hash ? hash_prefix(*hash) : std::nullopt;
        auto relative = prefix ? contained_path(*prefix + "/" + *hash) : std::nullopt;
        if (!relative) {
            downloads.emplace_back();
            continue;
        }
        // An object's hash is the SHA-1 of its bytes.
        downloads.push_back(
            Download{asset_base_url + "/" + *prefix + "/" + *hash, objects_dir / *relative, stated_sha1(hash)});
    }
    return downloads;
}

std::expected<std::string, std::string> install_assets(HttpClient& client, const nlohmann::json& version,
                                                       const std::filesystem::path& game_dir,
                                                       const std::string& asset_base_url, const EventSender& sender) {
    const std::string index_name = json_string(version, {"assetIndex", "id"}).value_or("legacy");
    auto index_url = json_string(version, {"assetIndex", "url"});
    if (!index_url) return std::unexpected("Asset-Index ohne URL");
    auto index_file_name = contained_path(index_name + ".json");
    if (!index_file_name) return std::unexpected("Ungültiger Asset-Index-Name: " + index_name);

    const std::filesystem::path assets_dir = game_dir / "assets";
    const std::filesystem::path index_path = assets_dir / "indexes" / *index_file_name;
    auto text = current_index(client, *index_url, index_path, stated_sha1(json_string(version, {"assetIndex", "sha1"})));
    if (!text) return std::unexpected(text.error());
    if (!is_valid_utf8(*text)) return std::unexpected(os_error_text(std::make_error_code(std::errc::illegal_byte_sequence)));
    auto index = parse_json(*text);
    if (!index) return std::unexpected(index.error());

    const auto downloads = asset_downloads(*index, asset_base_url, assets_dir / "objects");
    if (downloads.empty()) return index_name;
    const std::size_t n = downloads.size();
    auto report_progress = [&](std::size_t i) {
        if (i % PROGRESS_EVERY == 0) {
            sender.send(event::Progress{0.35f + 0.5f * static_cast<float>(i) / static_cast<float>(n)});
        }
    };
    if (auto done = download_files(client, downloads, report_progress); !done) return std::unexpected(done.error());
    return index_name;
}
