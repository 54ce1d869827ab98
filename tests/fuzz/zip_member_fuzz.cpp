// Member names of a natives JAR: each input line names one member of a real
// ZIP archive that extract_natives unpacks. Every file it writes must land
// directly in the natives folder, and the name it is written under must be one
// plain file name on Linux and on Windows alike.
#include <zip.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "game/natives.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t MOST_MEMBERS = 8;

bool plain_file_name(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\:") == std::string_view::npos;
}

// A private folder for this process, made on first use and removed at exit;
// in memory where the system offers it (each run writes and renames files).
class Sandbox {
public:
    Sandbox() {
        std::error_code error;
        const fs::path base = fs::is_directory("/dev/shm", error) ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string pattern = (base / "korvane-fuzz-zip-XXXXXX").string();
        FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr);
        folder_ = pattern;
    }
    ~Sandbox() {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    const fs::path& folder() const { return folder_; }

private:
    fs::path folder_;
};

const fs::path& sandbox() {
    static const Sandbox made;
    return made.folder();
}

bool write_archive(const fs::path& jar, const std::vector<std::string>& names) {
    int error = 0;
    zip_t* archive = zip_open(jar.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr) return false;
    static const char content[] = "native";
    for (const auto& name : names) {
        zip_source_t* source = zip_source_buffer(archive, content, sizeof content - 1, 0);
        if (source == nullptr) continue;
        if (zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_RAW) < 0) zip_source_free(source);
    }
    return zip_close(archive) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> names;
    while (names.size() < MOST_MEMBERS) {
        std::size_t end = input.find('\n');
        // Member names reach the launcher as C strings.
        std::string name(input.substr(0, std::min(end, input.find('\0'))));
        if (auto file_name = native_file_name(name)) FUZZ_CHECK(plain_file_name(*file_name));
        if (!name.empty()) names.push_back(std::move(name));
        if (end == std::string_view::npos) break;
        input.remove_prefix(end + 1);
    }

    const fs::path jar = sandbox() / "natives.jar";
    const fs::path natives_dir = sandbox() / "natives";
    if (!write_archive(jar, names)) return 0;
    extract_natives(jar, natives_dir);
    for (const auto& entry : fs::recursive_directory_iterator(sandbox())) {
        if (entry.path() == jar || entry.path() == natives_dir) continue;
        FUZZ_CHECK(entry.path().parent_path() == natives_dir);
        FUZZ_CHECK(entry.is_regular_file());
    }
    fs::remove_all(natives_dir);
    return 0;
}
