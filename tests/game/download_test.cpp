/*
 * Downloads batches of files from a fake HTTP server and checks what lands on disk, what the error
 * text says and which requests reached the server. The download tests go through download_files,
 * which builds a new pool for each call, so one batch learns of an earlier one from the files on
 * disk. Paths are set up on the fake before the fetch, and its request log afterwards tells a
 * skipped file from a fetched one. Where the fake holds an answer back, the batch runs on a second
 * thread, and the fake must be released before that thread is joined.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <numeric>
#include <set>
#include <sstream>
#include <thread>

#include "eventually.h"
#include "game/download.h"
#include "game/download_pool.h"
#include "game/installed_file.h"
#include "game_fake_services.h"
#include "core/hex_text.h"
#include "core/os_error.h"
#include "platform/sha1.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

// One list brought in by a pool of its own, as a stage's list is.
std::expected<void, std::string> download_files(HttpClient& client, const std::vector<std::optional<Download>>& downloads,
                                                const BatchOptions& options = {}) {
    DownloadPool pool(client);
    return pool.files(downloads, options);
}

// Binary mode keeps line ends as they are on Windows, so contents compare byte for byte. A file
// that cannot be opened also reads as "", so an expected empty string does not show that the file
// exists.
std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// gtest builds a new fixture object for each test, so each one starts with an empty folder and an
// empty request log.
class DownloadFile : public testing::Test {
protected:
    void SetUp() override {
        services.serve("/file", "body bytes");
        // The 404 carries a body on purpose: a download that ignored the status would leave a file
        // holding "gone".
        services.serve("/missing", "gone", 404);
        services.serve("/unchanged", "", 304);
    }
    HttpClient& client() { return *client_; }
    // One file as a batch of one, with the options given.
    std::expected<void, std::string> fetch(const std::string& url, const fs::path& destination,
                                           const std::optional<std::string>& sha1 = std::nullopt,
                                           const std::optional<std::uintmax_t>& size = std::nullopt,
                                           const BatchOptions& options = {}) {
        return download_files(client(), {Download{url, destination, sha1, size}}, options);
    }

    // Members are destroyed in reverse order: first the client, then the server it talks to, and
    // the folder last.
    TempDir dir;
    GameFakeServices services;
    std::expected<HttpClient, std::string> client_ = http_client(INSTALL_TIMEOUT);
};

TEST_F(DownloadFile, WritesTheBodyIntoMissingFolders) {
    fs::path destination = dir.path() / "a" / "b" / "file.jar";
    ASSERT_TRUE(fetch(services.base() + "/file", destination));
    EXPECT_EQ(read(destination), "body bytes");
    EXPECT_FALSE(fs::exists(dir.path() / "a" / "b" / "file.jar.part"));
}

TEST_F(DownloadFile, AnythingAtTheDestinationCountsAsInstalled) {
    // No size is stated in this test, so presence alone decides, even for an empty file or a
    // folder.
    std::ofstream(dir.path() / "empty.jar").close();
    fs::create_directories(dir.path() / "folder.jar");
    EXPECT_TRUE(fetch(services.base() + "/file", dir.path() / "empty.jar"));
    EXPECT_TRUE(fetch(services.base() + "/file", dir.path() / "folder.jar"));
    EXPECT_EQ(read(dir.path() / "empty.jar"), "");
    // The empty request log is the real proof here, since read() returns "" for a missing file
    // too.
    EXPECT_TRUE(services.requested_paths().empty());
}

// A file whose size is stated is whole only at that size: a cut or empty one
// is fetched again, one of the right size is left alone (and never read).
TEST_F(DownloadFile, FilePresentWithAnotherSizeThanStatedIsFetchedAgain) {
    // The stated size is 10 bytes; the files on disk hold 4, 0, 11 and 10.
    const std::string body = "body bytes";
    const struct {
        const char* name;
        std::string on_disk;
        bool fetched;
    } cases[] = {{"cut.jar", body.substr(0, 4), true},
                 {"empty.jar", "", true},
                 {"longer.jar", body + "!", true},
                 {"whole.jar", "other12345", false}};  // same size, other bytes: size alone decides
    for (const auto& entry : cases) {
        std::ofstream(dir.path() / entry.name, std::ios::binary) << entry.on_disk;
        // The log grows over the whole loop, so each case counts only the requests added since
        // this point.
        const auto before = services.requested_paths().size();
        // The checksum is that of the served body. whole.jar does not match it, yet the call
        // succeeds, because a file of the right size is skipped before any checksum matters.
        ASSERT_TRUE(fetch(services.base() + "/file", dir.path() / entry.name,
                                  hex_text(*sha1(body)), body.size()));
        EXPECT_EQ(services.requested_paths().size() - before, entry.fetched ? 1u : 0u) << entry.name;
        EXPECT_EQ(read(dir.path() / entry.name), entry.fetched ? body : entry.on_disk) << entry.name;
    }
}

// Replacing fetches even a file of the stated size, and that file stays as it
// is until a good copy takes its name: a fetch that fails costs nothing.
TEST_F(DownloadFile, ReplacingKeepsThePresentFileUntilItsGoodCopyIsComplete) {
    const std::string body = "body bytes";
    const std::string on_disk = "other12345";  // the stated size, other bytes
    std::string unreachable;
    {
        // The server ends with this block, so the address stays well formed but nothing answers
        // there any more. That gives a failure to connect rather than a bad status.
        FakeServer gone;
        unreachable = gone.base() + "/file";
    }
    const struct {
        const char* name;
        std::string url;
        std::string sha1;
        bool replaced;
    } cases[] = {{"good copy", services.base() + "/file", hex_text(*sha1(body)), true},
                 {"not found", services.base() + "/missing", hex_text(*sha1(body)), false},
                 {"other checksum", services.base() + "/file", hex_text(*sha1("else")), false},
                 {"unreachable", unreachable, hex_text(*sha1(body)), false}};
    for (const auto& entry : cases) {
        const fs::path file = dir.path() / (std::string(entry.name) + ".jar");
        // Each case has its own file name, so a file replaced in one case cannot influence the
        // next.
        std::ofstream(file, std::ios::binary) << on_disk;
        // The stated size equals that of the file on disk. Without Replace the file would count as
        // installed, and the three failing cases would succeed without a request.
        auto result = fetch(entry.url, file, entry.sha1, body.size(), {.when_present = WhenPresent::Replace});
        EXPECT_EQ(result.has_value(), entry.replaced) << entry.name;
        EXPECT_EQ(read(file), entry.replaced ? body : on_disk) << entry.name;
        EXPECT_FALSE(fs::exists(part_path(file))) << entry.name;
    }
}

TEST(StatedSize, TakesWholeNumbersOfBytes) {
    const nlohmann::json values = {{"int", 42}, {"zero", 0}, {"negative", -1}, {"float", 4.5}, {"text", "42"}};
    EXPECT_EQ(stated_size(&values["int"]), 42u);
    // Zero is a real size and must stay distinct from "not stated", which is nullopt.
    EXPECT_EQ(stated_size(&values["zero"]), 0u);
    for (const char* none : {"negative", "float", "text"}) EXPECT_EQ(stated_size(&values[none]), std::nullopt) << none;
    // A null pointer stands for a field that is absent, and must not be dereferenced.
    EXPECT_EQ(stated_size(nullptr), std::nullopt);
}

// An address that is not a web address fails the whole batch before any
// transfer starts: nothing is requested and nothing written.
TEST_F(DownloadFile, BatchNamingANonWebAddressFailsBeforeAnythingIsFetched) {
    // The last address is plain http, so the refusal covers more than foreign schemes.
    for (const std::string refused : {"file:///etc/hostname", "ftp://127.0.0.1/lib.jar", "smb://127.0.0.1/s/lib.jar",
                                      "scp://127.0.0.1/lib.jar", "http://example.com/lib.jar"}) {
        // The good entry comes first on purpose: if addresses were checked only as each transfer
        // starts, first.jar would already be requested or written when the second entry is
        // refused.
        const std::vector<std::optional<Download>> batch = {
            Download{services.base() + "/file", dir.path() / "first.jar"},
            Download{refused, dir.path() / "lib.jar"},
        };
        auto result = download_files(client(), batch);
        ASSERT_FALSE(result) << refused;
        EXPECT_EQ(result.error(), "Adresse abgelehnt: " + refused + " (nur https-Adressen werden geladen)");
        EXPECT_TRUE(fs::is_empty(dir.path())) << refused;
    }
    EXPECT_TRUE(services.requested_paths().empty());
}

TEST_F(DownloadFile, StatusOutside2xxFailsAndLeavesNoFile) {
    // 304 lies below the 4xx and 5xx errors, so a check for those alone would let it pass and
    // leave an empty x.jar, which later runs would take for installed.
    for (auto [path, status] : {std::pair{"/missing", "404 Not Found"}, std::pair{"/unchanged", "304 Not Modified"}}) {
        const std::string url = services.base() + path;
        auto result = fetch(url, dir.path() / "x.jar");
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), "Download fehlgeschlagen: " + url + " (HTTP " + status + ")");
        EXPECT_FALSE(fs::exists(dir.path() / "x.jar"));
    }
}

TEST_F(DownloadFile, LeftoverPartFileIsOverwrittenAndMoved) {
    // The old content is longer than the body, so writing over it without truncating would leave a
    // tail behind, and appending would keep all of it.
    std::ofstream(dir.path() / "26.1.jar.part") << "stale and much longer than the body";
    ASSERT_TRUE(fetch(services.base() + "/file", dir.path() / "26.1.jar"));
    EXPECT_EQ(read(dir.path() / "26.1.jar"), "body bytes");
    EXPECT_FALSE(fs::exists(dir.path() / "26.1.jar.part"));
}

TEST(StatedSha1, TakesFortyHexDigitsInEitherCase) {
    // 16 + 16 + 8 = 40 digits with both cases mixed; the result comes back in lower case, so later
    // comparisons need not care about case.
    const std::string digits = "0123456789abcdef0123456789ABCDEF01234567";
    EXPECT_EQ(stated_sha1(digits), "0123456789abcdef0123456789abcdef01234567");
    // Absent, empty, 39 digits, 41 digits, and 40 characters of which the first is no hex digit.
    for (const auto& none :
         {std::optional<std::string>{}, std::optional<std::string>{""}, std::optional(digits.substr(1)),
          std::optional(digits + "8"), std::optional("g" + digits.substr(1))}) {
        EXPECT_EQ(stated_sha1(none), std::nullopt) << none.value_or("(absent)");
    }
}

TEST_F(DownloadFile, BodyWithAnotherChecksumNeverReachesItsName) {
    const fs::path destination = dir.path() / "lib" / "file.jar";
    const std::string url = services.base() + "/file";
    auto wrong = fetch(url, destination, hex_text(*sha1("other bytes")));
    ASSERT_FALSE(wrong);
    EXPECT_EQ(wrong.error(), "Download fehlgeschlagen: " + url + " (Prüfsumme stimmt nicht)");
    EXPECT_FALSE(fs::exists(destination));
    EXPECT_FALSE(fs::exists(dir.path() / "lib" / "file.jar.part"));

    // The same address and body pass once the checksum matches, so the failure above came from the
    // checksum alone.
    ASSERT_TRUE(fetch(url, destination, stated_sha1(hex_text(*sha1("body bytes")))));
    EXPECT_EQ(read(destination), "body bytes");
}

TEST_F(DownloadFile, BodyStreamsIntoThePartFileAndTakesItsNameOnlyWhole) {
    // 4 << 20 is 4 MiB, so about 2 MiB arrive before the fake pauses.
    const std::size_t size = 4 << 20;
    services.serve_generated("/large", size);
    services.stall("/large");  // the fake sends the first half, then waits
    const fs::path destination = dir.path() / "large.jar";
    const std::string body_sha1 = GameFakeServices::generated_sha1(size);
    std::expected<void, std::string> result;
    // The fetch returns only when the body is complete, so it needs its own thread while this one
    // watches the disk and then releases the fake.
    std::thread run([&] { result = fetch(services.base() + "/large", destination, body_sha1); });
    // The .part file may not exist yet on the first tries, so the overload that reports through an
    // error code is used instead of the throwing one. On failure it returns the largest possible
    // value, which is why the error is tested before the size.
    const bool streaming = eventually([&] {
        std::error_code error;
        const auto written = fs::file_size(dir.path() / "large.jar.part", error);
        return !error && written > 0;
    });
    // This must be sampled before release(), because afterwards the file may take its final name
    // at any moment. The value is kept and checked after join(), since leaving the test early with
    // the thread still joinable would end the whole program.
    const bool final_name_free = !fs::exists(destination);
    services.release();
    run.join();

    EXPECT_TRUE(streaming) << "bytes reach the .part file while the body is still arriving";
    EXPECT_TRUE(final_name_free);
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(read(destination), GameFakeServices::generated_body(size));
    EXPECT_FALSE(fs::exists(dir.path() / "large.jar.part"));
}

TEST_F(DownloadFile, FileSystemFailuresCarryTheSystemTextAndTellTheirCause) {
    std::vector<std::error_code> told;
    const BatchOptions telling{.creation_failed = [&](const std::error_code& error) { told.push_back(error); }};

    // A folder where the temporary file must go: writing fails, nothing reaches the final name.
    fs::create_directories(dir.path() / "blocked.jar.part");
    auto write_failure = fetch(services.base() + "/file", dir.path() / "blocked.jar", std::nullopt, std::nullopt, telling);
    ASSERT_FALSE(write_failure);
#ifdef _WIN32
    constexpr int WRITE_ERROR = EACCES;
    EXPECT_EQ(write_failure.error(), "Permission denied (os error 13)");
#else
    constexpr int WRITE_ERROR = EISDIR;
    EXPECT_EQ(write_failure.error(), "Is a directory (os error 21)");
#endif
    // Exactly one report is expected, in the generic category, so an error told twice fails here
    // as well.
    EXPECT_EQ(told, (std::vector{std::error_code(WRITE_ERROR, std::generic_category())}));
    EXPECT_FALSE(fs::exists(dir.path() / "blocked.jar"));

    // A file where a folder must go.
    told.clear();
    // The parent of x.jar is a regular file, so creating the folder fails. The code differs
    // between systems, so the message is compared with the text of the reported code, not with a
    // literal.
    std::ofstream(dir.path() / "plain-file").close();
    auto folder_failure =
        fetch(services.base() + "/file", dir.path() / "plain-file" / "x.jar", std::nullopt, std::nullopt, telling);
    ASSERT_FALSE(folder_failure);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(folder_failure.error(), os_error_text(told.front()));

    // Failures that created nothing tell nothing.
    told.clear();
    // A bad status and a wrong checksum are failures of the transfer, not of the disk, so the
    // callback must stay silent.
    EXPECT_FALSE(fetch(services.base() + "/missing", dir.path() / "missing.jar", std::nullopt, std::nullopt, telling));
    EXPECT_FALSE(fetch(services.base() + "/file", dir.path() / "checked.jar", hex_text(*sha1("other")), std::nullopt,
                       telling));
    EXPECT_EQ(told, std::vector<std::error_code>{});
}

// A batch larger than the in-flight limit, with a failing entry in its middle.
class DownloadBatch : public testing::Test {
protected:
    // Leaves room for a full window of transfers before the failing entry and more behind it. With
    // a limit of 8, say, there would be 24 entries, the first failure at 11 and the later one at
    // 15.
    static constexpr std::size_t COUNT = 3 * MAX_TRANSFERS_IN_FLIGHT;
    static std::string path(std::size_t i) { return "/f/" + std::to_string(i); }
    fs::path destination(std::size_t i) const { return dir.path() / "objects" / std::to_string(i); }

    // No checksum or size is given, so a second run skips an entry as soon as something is at its
    // destination.
    std::vector<std::optional<Download>> batch() const {
        std::vector<std::optional<Download>> downloads;
        for (std::size_t i = 0; i < COUNT; ++i) downloads.push_back(Download{services.base() + path(i), destination(i)});
        return downloads;
    }
    // Only regular files count, so the "objects" folder does not change the totals. The folder
    // passed in must exist, or the iterator throws.
    std::vector<fs::path> files_below(const fs::path& folder) const {
        std::vector<fs::path> files;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            if (entry.is_regular_file()) files.push_back(entry.path());
        }
        return files;
    }

    TempDir dir;
    GameFakeServices services;
    HttpClient client = std::move(*http_client(INSTALL_TIMEOUT));
};

TEST_F(DownloadBatch, FailureAmongConcurrentTransfersEndsWithTheFirstInListOrder) {
    // The entry at `first` fails only after a later entry has failed and more
    // transfers behind both are under way.
    const std::size_t first = MAX_TRANSFERS_IN_FLIGHT + 3;
    const std::size_t later = first + MAX_TRANSFERS_IN_FLIGHT / 2;
    for (std::size_t i = 0; i < COUNT; ++i) {
        // The two paths left out are unknown to the fake, which answers them with 404.
        if (i != first && i != later) services.serve(path(i), "body " + std::to_string(i));
    }
    services.stall(path(first));
    // Filled while the batch runs on the other thread and read here only after join(), so it needs
    // no lock.
    std::vector<std::size_t> handled;
    std::expected<void, std::string> result;
    std::thread run([&] { result = download_files(client, batch(), {.handled = [&](std::size_t i) { handled.push_back(i); }}); });
    // Fixes the order in time: the later entry has its 404 while the answer for `first` is still
    // held back. Only then may `first` fail.
    EXPECT_TRUE(services.wait_answered(path(later)));
    services.release();
    run.join();

    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "Download fehlgeschlagen: " + services.base() + path(first) + " (HTTP 404 Not Found)");
    // The callback is expected in list order and stops before the failing entry: with `first` at
    // 11, exactly 0 to 10.
    std::vector<std::size_t> expected_handled(first);
    std::iota(expected_handled.begin(), expected_handled.end(), 0);
    EXPECT_EQ(handled, expected_handled);
    EXPECT_FALSE(fs::exists(destination(first)));
    EXPECT_FALSE(fs::exists(destination(later)));
    // Entries behind `first` may or may not have finished, so the files found are remembered
    // instead of assumed.
    std::set<fs::path> kept;
    for (const auto& file : files_below(dir.path())) {
        EXPECT_NE(file.extension(), ".part") << "abandoned transfers leave nothing behind";
        kept.insert(file);
    }
    for (std::size_t i = 0; i < first; ++i) EXPECT_TRUE(kept.contains(destination(i))) << i;

    // The next run fetches only what is missing and completes.
    services.serve(path(first), "body first");
    services.serve(path(later), "body later");
    // A copy of the counts, since `first` was already answered once in the failed run; only the
    // difference shows what the second run fetched.
    const auto before = services.answered();
    ASSERT_TRUE(download_files(client, batch()));
    const auto after = services.answered();
    for (std::size_t i = 0; i < COUNT; ++i) {
        if (!kept.contains(destination(i))) continue;
        EXPECT_EQ(after.count(path(i)), before.count(path(i))) << i << " was already in place";
    }
    EXPECT_EQ(after.count(path(first)) - before.count(path(first)), 1u);
    EXPECT_EQ(read(destination(first)), "body first");
    EXPECT_EQ(read(destination(COUNT - 1)), "body " + std::to_string(COUNT - 1));
    // The exact total also rules out stray .part files.
    EXPECT_EQ(files_below(dir.path()).size(), COUNT);
}

}  // namespace
