#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "game/download.h"
#include "game_fake_services.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

class DownloadFile : public testing::Test {
protected:
    void SetUp() override {
        services.serve("/file", "body bytes");
        services.serve("/missing", "gone", 404);
        services.serve("/unchanged", "", 304);
    }
    HttpClient& client() { return *client_; }

    TempDir dir;
    GameFakeServices services;
    std::expected<HttpClient, std::string> client_ = http_client(INSTALL_TIMEOUT);
};

TEST_F(DownloadFile, WritesTheBodyIntoMissingFolders) {
    fs::path destination = dir.path() / "a" / "b" / "file.jar";
    ASSERT_TRUE(download_file(client(), services.base() + "/file", destination));
    EXPECT_EQ(read(destination), "body bytes");
    EXPECT_FALSE(fs::exists(dir.path() / "a" / "b" / "file.jar.part"));
}

TEST_F(DownloadFile, AnythingAtTheDestinationCountsAsInstalled) {
    std::ofstream(dir.path() / "empty.jar").close();
    fs::create_directories(dir.path() / "folder.jar");
    EXPECT_TRUE(download_file(client(), services.base() + "/file", dir.path() / "empty.jar"));
    EXPECT_TRUE(download_file(client(), services.base() + "/file", dir.path() / "folder.jar"));
    EXPECT_EQ(read(dir.path() / "empty.jar"), "");
    EXPECT_TRUE(services.requested_paths().empty());
}

TEST_F(DownloadFile, StatusOutside2xxFailsAndLeavesNoFile) {
    for (auto [path, status] : {std::pair{"/missing", "404 Not Found"}, std::pair{"/unchanged", "304 Not Modified"}}) {
        const std::string url = services.base() + path;
        auto result = download_file(client(), url, dir.path() / "x.jar");
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), "Download fehlgeschlagen: " + url + " (HTTP " + status + ")");
        EXPECT_FALSE(fs::exists(dir.path() / "x.jar"));
    }
}

TEST_F(DownloadFile, LeftoverPartFileIsOverwrittenAndMoved) {
    std::ofstream(dir.path() / "26.1.jar.part") << "stale and much longer than the body";
    ASSERT_TRUE(download_file(client(), services.base() + "/file", dir.path() / "26.1.jar"));
    EXPECT_EQ(read(dir.path() / "26.1.jar"), "body bytes");
    EXPECT_FALSE(fs::exists(dir.path() / "26.1.jar.part"));
}

TEST_F(DownloadFile, FileSystemFailuresCarryTheSystemText) {
    // A folder where the temporary file must go: writing fails, nothing reaches the final name.
    fs::create_directories(dir.path() / "blocked.jar.part");
    auto write_failure = download_file(client(), services.base() + "/file", dir.path() / "blocked.jar");
    ASSERT_FALSE(write_failure);
#ifdef _WIN32
    EXPECT_EQ(write_failure.error(), "Permission denied (os error 13)");
#else
    EXPECT_EQ(write_failure.error(), "Is a directory (os error 21)");
#endif
    EXPECT_FALSE(fs::exists(dir.path() / "blocked.jar"));

    std::ofstream(dir.path() / "plain-file").close();
    auto folder_failure = download_file(client(), services.base() + "/file", dir.path() / "plain-file" / "x.jar");
    ASSERT_FALSE(folder_failure);
    EXPECT_NE(folder_failure.error().find("(os error "), std::string::npos) << folder_failure.error();
}

}  // namespace
