/*
 * Checks the settings file at two levels: as text, which settings_text writes and parse_settings
 * reads, and as settings.json in a folder, through save_settings_to and load_settings_from. A
 * document is accepted or refused as a whole, and a missing or refused file loads as the defaults.
 * Saving replaces the old file in one step or leaves it as it was, so the store tests compare file
 * contents and count the folder's entries.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include "app/settings_store.h"
#include "temp_dir.h"

namespace {

// Binary mode keeps line breaks as they were written. A missing file reads as an empty string.
std::string read_file(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void write_file(const std::filesystem::path& path, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the next line of a test reads it.
    std::ofstream(path, std::ios::binary) << text;
}

const Settings DEFAULTS{};

TEST(SettingsFile, DefaultsAreTheSixLinesWithoutFinalBreak) {
    EXPECT_EQ(settings_text(DEFAULTS),
              "{\n  \"ram_gb\": 4,\n  \"java_path\": \"\",\n  \"auto_update\": true,\n  \"fullscreen\": false\n}");
}

TEST(SettingsFile, ParsesValidDocuments) {
    struct Case { std::string text; Settings expected; };
    // Keys may come in any order, unknown ones are ignored even when nested, and blanks inside
    // java_path are kept. An array gives the four values in field order. The parser takes 0 and
    // 4294967295, the ends of the 32-bit range, so a sensible memory size is not its concern.
    const Case cases[] = {
        {R"({"fullscreen":true,"auto_update":false,"java_path":" /opt/java ","ram_gb":64})",
         {64, " /opt/java ", false, true}},
        {"\r\n\t {\"ram_gb\":0,\"java_path\":\"x\",\"auto_update\":true,\"fullscreen\":false,\"extra\":{\"a\":[1]}} \n",
         {0, "x", true, false}},
        {R"([8, "C:\\Java\\bin\\java.exe", false, true])", {8, "C:\\Java\\bin\\java.exe", false, true}},
        {R"({"ram_gb":4294967295,"java_path":"","auto_update":true,"fullscreen":false})",
         {4294967295u, "", true, false}},
    };
    for (const auto& c : cases) {
        auto parsed = parse_settings(c.text);
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(*parsed, c.expected) << c.text;
    }
}

TEST(SettingsFile, RejectsInvalidDocuments) {
    // One bad value refuses the document, with no default filled in for it. 4294967296 is one past
    // the 32-bit maximum. Unlike an object, which may hold extra keys, an array needs exactly four
    // elements, so three and five both fail.
    const std::string invalid[] = {
        R"({"ram_gb":4,"java_path":"","auto_update":true})",                        // missing key
        R"({"ram_gb":4.0,"java_path":"","auto_update":true,"fullscreen":false})",   // fraction
        R"({"ram_gb":"4","java_path":"","auto_update":true,"fullscreen":false})",   // string
        R"({"ram_gb":-1,"java_path":"","auto_update":true,"fullscreen":false})",    // negative
        R"({"ram_gb":4e0,"java_path":"","auto_update":true,"fullscreen":false})",   // exponent
        R"({"ram_gb":4294967296,"java_path":"","auto_update":true,"fullscreen":false})",  // too large
        R"({"ram_gb":4,"java_path":null,"auto_update":true,"fullscreen":false})",
        R"({"ram_gb":4,"java_path":"","auto_update":1,"fullscreen":false})",
        R"({"ram_gb":4,"ram_gb":5,"java_path":"","auto_update":true,"fullscreen":false})",  // duplicate
        "\xEF\xBB\xBF{\"ram_gb\":4,\"java_path\":\"\",\"auto_update\":true,\"fullscreen\":false}",  // BOM
        R"({"ram_gb":4,"java_path":"","auto_update":true,"fullscreen":false} x)",   // trailing text
        R"([4, "", true])",
        R"([4, "", true, false, 1])",
        "{\"ram_gb\":4,\"java_path\":\"\xC3\x28\",\"auto_update\":true,\"fullscreen\":false}",  // bad UTF-8
        "",
        "42",
    };
    for (const auto& text : invalid) EXPECT_FALSE(parse_settings(text).has_value()) << text;
}

TEST(SettingsFile, EscapesStringsAndRoundTripsAWindowsPath) {
    Settings settings{6, "C:\\Program Files\\Java\\jdk-25\\bin\\java.exe", false, true};
    const std::string text = settings_text(settings);
    // The raw string shows the path as it stands in the file, with each backslash doubled.
    EXPECT_NE(text.find(R"("C:\\Program Files\\Java\\jdk-25\\bin\\java.exe")"), std::string::npos);
    EXPECT_EQ(parse_settings(text), settings);

    Settings controls{4, "a\"b\\c\n\r\t\b\f\x01ü", true, false};
    EXPECT_NE(settings_text(controls).find(R"("a\"b\\c\n\r\t\b\f\u0001ü")"), std::string::npos);
    EXPECT_EQ(parse_settings(settings_text(controls)), controls);
}

TEST(SettingsStore, MissingOrInvalidFileGivesDefaultsAndIsLeftAlone) {
    TempDir dir;
    EXPECT_EQ(load_settings_from(dir.path()), DEFAULTS);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "settings.json"));

    // fullscreen is missing, so even the valid 12 and "/j" are dropped in favour of the defaults,
    // and the user's text stays on disk.
    const std::string partial = R"({"ram_gb":12,"java_path":"/j","auto_update":false})";
    write_file(dir.path() / "settings.json", partial);
    EXPECT_EQ(load_settings_from(dir.path()), DEFAULTS);
    EXPECT_EQ(read_file(dir.path() / "settings.json"), partial);
}

TEST(SettingsStore, SaveCreatesFolderAndReplacesTheFileWholly) {
    TempDir dir;
    // None of the three levels exists yet, so saving has to create the parents too.
    const auto folder = dir.path() / "a" / "b" / "config";
    write_file(dir.path() / "seed", "");
    save_settings_to(folder, Settings{});
    EXPECT_EQ(read_file(folder / "settings.json"), settings_text(Settings{}));

    write_file(folder / "settings.json",
               R"({"ram_gb":9,"java_path":"","auto_update":true,"fullscreen":false,"future":1})");
    Settings loaded = load_settings_from(folder);
    EXPECT_EQ(loaded.ram_gb, 9u);
    loaded.fullscreen = true;
    // The text is built from the four known fields, so the key "future", ignored on loading, is
    // gone after this save.
    save_settings_to(folder, loaded);
    EXPECT_EQ(read_file(folder / "settings.json"), settings_text(loaded));
    // Only settings.json is left behind: the temporary file was renamed over it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
}

TEST(SettingsStore, FailedWriteIsSilent) {
    TempDir dir;
    // A file standing where the folder should be: nothing can be written, silently.
    write_file(dir.path() / "blocker", "");
    save_settings_to(dir.path() / "blocker", Settings{});
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.path() / "blocker"));
}

#ifndef _WIN32
// A write cut short (as on a full disk, here by the POSIX file-size limit) must not touch the old file.
TEST(SettingsStore, CutShortWriteKeepsTheOldFile) {
    TempDir dir;
    save_settings_to(dir.path(), Settings{7, "", true, false});
    const std::string before = read_file(dir.path() / "settings.json");

    rlimit old_limit{};
    getrlimit(RLIMIT_FSIZE, &old_limit);
    // Going over the limit raises SIGXFSZ, which ends the process by default. Ignored, it turns
    // into a failed write that the store has to handle.
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old_limit;
    // The old text has 82 bytes, so the limit is 98. The new one carries a path of 300 characters
    // and is cut off partway.
    small.rlim_cur = before.size() + 16;
    setrlimit(RLIMIT_FSIZE, &small);
    save_settings_to(dir.path(), Settings{2, std::string(300, 'j'), false, false});
    // The limit holds for the whole process, so it is lifted before anything else writes a file.
    setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_EQ(read_file(dir.path() / "settings.json"), before);
    // A count of one means that the unfinished temporary file was removed as well.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
}
#endif

}  // namespace
