/*
 * Checks how the text of a crashed game becomes German hints for the player. The fixture feeds log
 * excerpts and a mods folder straight into crash_hints, while separate tests cover the heap size
 * read from the Java options and the choice of the crash report. The last test joins these parts:
 * a shell script stands in for Java, spawn_game runs it, and the hints must arrive on the event
 * channel between the log lines and the returned error.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "event_record.h"
#include "fixtures_zip.h"
#include "game/crash_hints.h"
#include "game/crash_report.h"
#include "game/game_process.h"
#include "shell_script.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Creates the missing parent folders first, and writes in binary mode so that archive bytes reach
// the disk unchanged.
void write_file(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// The smallest archive these tests need: a fabric.mod.json declaring the id, which is what links a
// mod named in a log to its file, plus an empty folder entry.
std::string mod_jar(const std::string& id) {
    return zip_archive({{"fabric.mod.json", R"({"schemaVersion":1,"id":")" + id + R"(","version":"1.0"})"},
                        {"assets/", ""}});
}

class CrashHints : public testing::Test {
protected:
    TempDir dir;
    // Just a path. The folder exists once a test writes into it, so the tests without mods also
    // cover a missing folder.
    fs::path mods = dir.path() / "mods";

    // The default of 4 is the source of the "4 GB" expected in the memory hints.
    std::vector<std::string> hints_for(const std::string& text, std::optional<unsigned> heap = 4) {
        return crash_hints({text, heap, mods});
    }
};

struct Cause {
    const char* excerpt;
    const char* hint_contains;
};

TEST_F(CrashHints, EachKnownCauseGetsOneHint) {
    // Similar messages need opposite advice: a full Java heap asks for more RAM, a heap that can't
    // be reserved or represented asks for less. In the version case, class file version 69 belongs
    // to Java 25, as the numbers differ by 44.
    const Cause causes[] = {
        {"[Render thread/ERROR]: Unreported exception thrown!\njava.lang.OutOfMemoryError: Java heap space\n"
         "\tat net.minecraft.client.renderer.texture.NativeImage.<init>(NativeImage.java:71)",
         "mehr RAM ein (derzeit 4 GB)"},
        {"Error occurred during initialization of VM\nCould not reserve enough space for 16777216KB object heap",
         "Arbeitsspeicher (4 GB) nicht reservieren"},
        {"Invalid maximum heap size: -Xmx4G\nThe specified size exceeds the maximum representable size.",
         "weniger RAM"},
        {"Exception in thread \"main\" java.lang.UnsupportedClassVersionError: net/fabricmc/loader/impl/launch/knot/"
         "KnotClient has been compiled by a more recent version of the Java Runtime (class file version 69.0)",
         "JDK 25, zum Beispiel von https://adoptium.net"},
        {"[main/ERROR]: Failed to create window!\nGLFW error 65542: WGL: The driver does not appear to support OpenGL",
         "Grafiktreiber"},
        {"[Render thread/ERROR]: GLFW error 65543: WGL: Pixel format not accelerated", "Grafiktreiber"},
    };
    for (const auto& cause : causes) {
        SCOPED_TRACE(cause.excerpt);
        const auto hints = hints_for(cause.excerpt);
        // Exactly one, so an excerpt must not set off the hint of a neighbouring cause as well.
        ASSERT_EQ(hints.size(), 1u);
        EXPECT_TRUE(hints[0].starts_with("Hinweis: ")) << hints[0];
        EXPECT_NE(hints[0].find(cause.hint_contains), std::string::npos) << hints[0];
    }
}

TEST_F(CrashHints, ModFailuresNameTheModAndItsJar) {
    write_file(mods / "sodium-fabric-0.7.0+mc26.1.jar", mod_jar("sodium"));
    // A second file with the same id, which is what the duplicate hint has to list.
    write_file(mods / "sodium-old.jar", mod_jar("sodium"));
    write_file(mods / "iris-1.9.jar", mod_jar("iris"));
    // An unreadable archive must not stop the search through the other files.
    write_file(mods / "broken.jar", "not a zip");
    // Declares iris but is no JAR. If it were counted, the hints for iris would list two files.
    write_file(mods / "notes.txt", mod_jar("iris"));

    // The hint shows the display name from the message, while the file is found through the id in
    // parentheses.
    EXPECT_EQ(hints_for("[main/ERROR]: Incompatible mods found!\n"
                        "net.fabricmc.loader.impl.FormattedException: Some of your mods are incompatible:\n"
                        "\t - Mod 'Iris' (iris) 1.9 is incompatible with mod 'Sodium' (sodium)."),
              std::vector<std::string>{"Hinweis: Fabric meldet unverträgliche Mods, darunter „Iris“ (mods/iris-1.9.jar)."
                                       " Entferne oder aktualisiere diese Mod im Ordner mods und starte erneut."});
    // Both files declare the id, and the hint lists them in name order.
    EXPECT_EQ(hints_for("[main/ERROR]: Found a duplicate mod: Mod 'Sodium' (sodium) is present twice"),
              std::vector<std::string>{"Hinweis: Die Mod „Sodium“ liegt mehrfach im Ordner mods "
                                       "(mods/sodium-fabric-0.7.0+mc26.1.jar, mods/sodium-old.jar). Behalte nur eine "
                                       "dieser Dateien und starte erneut."});
    // This message carries the id alone, so the hint shows "iris" in lower case instead of a
    // display name.
    EXPECT_EQ(hints_for("Caused by: org.spongepowered.asm.mixin.transformer.throwables.MixinTransformerError: "
                        "An unexpected critical error was encountered\nCaused by: org.spongepowered.asm.mixin.throwables."
                        "MixinApplyError: Mixin apply for mod iris failed iris.mixins.json:MixinGameRenderer from mod "
                        "iris -> net.minecraft.client.renderer.GameRenderer"),
              std::vector<std::string>{"Hinweis: Die Mod „iris“ ließ sich nicht laden (Mixin-Fehler) "
                                       "(mods/iris-1.9.jar); sie passt wohl nicht zu Minecraft 26.1. Aktualisiere oder "
                                       "entferne sie und starte erneut."});
    // A mod no JAR declares is still named, without a file.
    const auto unknown = hints_for("Mixin apply for mod lithium failed lithium.mixins.json:Foo from mod lithium -> Bar");
    ASSERT_EQ(unknown.size(), 1u);
    // The semicolon directly after the bracket shows that no file name was inserted.
    EXPECT_NE(unknown[0].find("„lithium“ ließ sich nicht laden (Mixin-Fehler); sie"), std::string::npos) << unknown[0];
}

TEST_F(CrashHints, UnknownCrashesGetNoHintAndSeveralCausesKeepTheirOrder) {
    EXPECT_TRUE(hints_for("").empty());
    EXPECT_TRUE(hints_for("[main/INFO]: Loading Minecraft 26.1\nException in thread \"main\" "
                          "java.lang.NullPointerException\n\tat Foo.bar(Foo.java:1)").empty());
    // Words of a cause in lower case in a plain log line are no cause.
    EXPECT_TRUE(hints_for("[main/INFO]: outofmemoryerror handler installed").empty());

    // The log has the graphics error first, yet the memory hint comes first: the order is that of
    // the known causes, not of the text. Without a known heap size the hint speaks of the
    // configured value.
    const auto hints = hints_for("GLFW error 65543: Pixel format not accelerated\njava.lang.OutOfMemoryError", std::nullopt);
    ASSERT_EQ(hints.size(), 2u);
    EXPECT_NE(hints[0].find("(derzeit der eingestellte Wert)"), std::string::npos) << hints[0];
    EXPECT_NE(hints[1].find("Grafiktreiber"), std::string::npos);
}

TEST(HeapGb, IsTheLastXmxInGigabytes) {
    EXPECT_EQ(heap_gb({"-Xss1M", "-Xmx4G", "-cp", "a.jar"}), 4u);
    // When the option is repeated the last one counts, as it does for Java itself.
    EXPECT_EQ(heap_gb({"-Xmx2G", "-Xmx12G"}), 12u);
    // Megabytes, a missing number and an exponent are not whole gigabytes, so nothing is returned
    // rather than a guess.
    EXPECT_EQ(heap_gb({"-Xmx512M", "-Xmx", "-XmxG", "-Xmx1e3G"}), std::nullopt);
}

TEST(CrashReport, OnlyTheNewestWrittenSinceCounts) {
    TempDir dir;
    const fs::path reports = dir.path() / "crash-reports";
    write_file(reports / "crash-2026-12-01_10.00.00-client.txt", "old report");
    const auto since = fs::file_time_type::clock::now();
    EXPECT_EQ(crash_report_since(dir.path(), since), "");

    fs::last_write_time(reports / "crash-2026-12-01_10.00.00-client.txt", since - std::chrono::hours(1));
    write_file(reports / "crash-2026-12-17_15.00.00-client.txt", "first of this run");
    // The times are set by hand, so the ranking doesn't hang on how fast the files are written.
    fs::last_write_time(reports / "crash-2026-12-17_15.00.00-client.txt", since + std::chrono::seconds(1));
    write_file(reports / "crash-2026-12-17_15.00.02-client.txt", "newest of this run");
    fs::last_write_time(reports / "crash-2026-12-17_15.00.02-client.txt", since + std::chrono::seconds(2));
    // Newest of the files, but not named like a crash report, so it must not win.
    write_file(reports / "later-notes.log", "not a report");
    fs::last_write_time(reports / "later-notes.log", since + std::chrono::seconds(3));
    EXPECT_EQ(crash_report_since(dir.path(), since), "newest of this run");
    EXPECT_EQ(crash_report_since(dir.path() / "missing", since), "");
}

// The game writes a crash report naming a mixin failure and dies with an
// OutOfMemoryError on standard error: the tail, both hints, then the error.
// The report carries the launch log's own stamp, as a report written in the
// file system's first clock tick after the start does: it still counts.
TEST(CrashHintsOfARun, FollowTheLogTailAndComeBeforeTheError) {
    TempDir dir;
    const fs::path game_dir = dir.path() / "game";
    fs::create_directories(game_dir);
    write_file(game_dir / "mods" / "iris-1.9.jar", mod_jar("iris"));
    // The relative paths in the script work because the game is started inside game_dir, where the
    // launch log already exists by then.
    const auto java = write_shell_script(
        dir.path(), "java",
        "mkdir -p crash-reports\n"
        "printf 'Description: Mod loading\\nMixin apply for mod iris failed iris.mixins.json:A from mod iris -> B\\n'"
        " > crash-reports/crash-2026-12-17_15.00.00-client.txt\n"
        "touch -r korvaneclient-launch.log crash-reports/crash-2026-12-17_15.00.00-client.txt\n"
        "echo 'game line 1'\necho 'Exception in thread \"main\" java.lang.OutOfMemoryError: Java heap space' >&2\n"
        "exit 1");
    auto [sender, receiver] = make_event_channel();
    // The option is the source of the "3 GB" in the first hint.
    auto result = spawn_game(java.string(), {"-Xmx3G"}, "Main", {}, game_dir, sender);
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().starts_with("Minecraft wurde sofort beendet (Exit-Code 1). Details im Log: "));
    const auto events = describe_all(drain_all(receiver));
    // Two log lines and two hints; the error itself comes back as the result, not as an event.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0], "Log: game line 1");
    EXPECT_EQ(events[1], "Log: Exception in thread \"main\" java.lang.OutOfMemoryError: Java heap space");
    // This cause stands on standard error and the next one in the crash report, so both texts must
    // have been searched.
    EXPECT_NE(events[2].find("mehr RAM ein (derzeit 3 GB)"), std::string::npos) << events[2];
    EXPECT_NE(events[3].find("„iris“ ließ sich nicht laden (Mixin-Fehler) (mods/iris-1.9.jar)"), std::string::npos)
        << events[3];
}

}  // namespace
