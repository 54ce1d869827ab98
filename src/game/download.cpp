#include "game/download.h"

#include <cerrno>
#include <cstdio>

#include "core/os_error.h"

namespace {

std::filesystem::path part_path(const std::filesystem::path& destination) {
    std::filesystem::path name = destination.filename();
    if (name.empty()) name = "download";
    name += ".part";
    return destination.parent_path() / name;
}

std::string errno_text() { return os_error_text(std::error_code(errno, std::generic_category())); }

// C stdio rather than streams: it reports why a write failed through errno.
std::expected<void, std::string> write_file(const std::filesystem::path& path, const std::string& body) {
#ifdef _WIN32
    std::FILE* file = _wfopen(path.c_str(), L"wb");
#else
    std::FILE* file = std::fopen(path.c_str(), "wb");
#endif
    if (file == nullptr) return std::unexpected(errno_text());
    bool written = std::fwrite(body.data(), 1, body.size(), file) == body.size();
    std::string text = written ? std::string() : errno_text();
    if (std::fclose(file) != 0 && written) {
        written = false;
        text = errno_text();
    }
    if (!written) return std::unexpected(text);
    return {};
}

}  // namespace

std::expected<void, std::string> download_file(HttpClient& client, const std::string& url,
                                               const std::filesystem::path& destination) {
    std::error_code error;
    if (std::filesystem::symlink_status(destination, error).type() != std::filesystem::file_type::not_found &&
        !error) {
        return {};
    }
    const std::filesystem::path parent = destination.parent_path();
    if (!parent.empty()) {
        std::filesystem::create_directories(parent, error);
        if (error) return std::unexpected(os_error_text(error));
    }
    auto response = client.get(url);
    if (!response) return std::unexpected(response.error());
    if (response->status < 200 || response->status > 299) {
        return std::unexpected("Download fehlgeschlagen: " + url + " (HTTP " + status_text(response->status) + ")");
    }
    const std::filesystem::path temporary = part_path(destination);
    if (auto written = write_file(temporary, response->body); !written) return written;
    std::filesystem::rename(temporary, destination, error);
    if (error) return std::unexpected(os_error_text(error));
    return {};
}
