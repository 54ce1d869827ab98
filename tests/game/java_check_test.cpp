/*
 * Covers finding out which Java a launch would use: reading the major version from a banner,
 * choosing the command from the settings, and running that command through check_java. Small shell
 * scripts play the runtime, so a test decides what is printed, on which stream and how slowly.
 * check_java reports in two ways, by its result and by log events sent into a channel, and the
 * tests look at both.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "event_record.h"
#include "fixtures_java.h"
#include "game/java_check.h"
#include "live_process.h"
#include "shell_script.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct BannerCase {
    const char* banner;
    std::optional<std::uint32_t> major;
};

class ParseJavaMajor : public testing::TestWithParam<BannerCase> {};

TEST_P(ParseJavaMajor, ReadsTheQuotedVersion) {
    EXPECT_EQ(parse_java_major(GetParam().banner), GetParam().major) << GetParam().banner;
}

// A leading "1." is the old numbering, so "1.8.0_392" gives 8 and a lone "1" gives nothing.
// Otherwise the leading number counts: "25-ea" is 25. 4294967295 is the largest 32-bit value; one
// more overflows and is no version. The version must stand between two quotes, so a missing
// closing quote, or no quotes at all, gives nothing too.
INSTANTIATE_TEST_SUITE_P(
    Banners, ParseJavaMajor,
    testing::Values(BannerCase{"openjdk version \"25.0.1\" 2025-10-21", 25},
                    BannerCase{"java version \"1.8.0_392\"\nJava(TM) SE Runtime", 8},
                    BannerCase{"openjdk version \"21\" 2023-09-19", 21},
                    BannerCase{"openjdk version \"25-ea\" 2025-09-16", 25},
                    BannerCase{"openjdk version \"+26\"", 26},
                    BannerCase{"openjdk version \"1\"", std::nullopt},
                    BannerCase{"openjdk version \"\"", std::nullopt},
                    BannerCase{"openjdk version \"x25\"", std::nullopt},
                    BannerCase{"openjdk version \"4294967296.0\"", std::nullopt},
                    BannerCase{"openjdk version \"4294967295\"", 4294967295u},
                    BannerCase{"openjdk version \"25.0.1", std::nullopt},
                    BannerCase{"openjdk 25.0.1 2025-10-21", std::nullopt}));

TEST(JavaCommand, TrimsTheSettingAndFallsBackToTheBareName) {
    EXPECT_EQ(java_command(Settings{.java_path = " \t/opt/jdk-25/bin/java \n"}), "/opt/jdk-25/bin/java");
    EXPECT_EQ(java_command(Settings{.java_path = "   "}), "java");
    EXPECT_EQ(java_command(Settings{}), "java");
}

class CheckJava : public testing::Test {
protected:
    fs::path script(const std::string& name, const std::string& body) { return write_shell_script(dir.path(), name, body); }
    // Takes everything out of the channel, so a second call shows only what was sent since the
    // first.
    std::vector<std::string> events() { return describe_all(drain_all(channel.second)); }

    TempDir dir;
    std::pair<EventSender, EventReceiver> channel = make_event_channel();
};

TEST_F(CheckJava, AcceptsJava25AndNamesIt) {
    ASSERT_TRUE(check_java(java25_wrapper().string(), channel.first));
    EXPECT_EQ(events(), std::vector<std::string>{"Log: Java erkannt: Version 25"});
}

TEST_F(CheckJava, RefusesAnOlderRuntimeWithTheVersionMessage) {
    // The banner goes to standard error, where Java's own -version prints it.
    auto java8 = script("java8", "echo 'java version \"1.8.0_392\"' >&2");
    auto result = check_java(java8.string(), channel.first);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(),
              "Minecraft 26.1 benötigt JDK 25 — gefunden wurde Java 8. Bitte JDK 25 installieren "
              "(https://adoptium.net) und ggf. den Java-Pfad in den Einstellungen setzen.");
    // The version is logged even for a runtime that is then refused.
    EXPECT_EQ(events(), std::vector<std::string>{"Log: Java erkannt: Version 8"});
    EXPECT_FALSE(check_java(real_java().string(), channel.first));  // the installed JDK 17
}

TEST_F(CheckJava, ReadsABannerOnStandardOutputAndAcceptsNoBanner) {
    ASSERT_TRUE(check_java(script("stdout-java", "echo 'openjdk version \"25\"'").string(), channel.first));
    EXPECT_EQ(events(), std::vector<std::string>{"Log: Java erkannt: Version 25"});
    // A failing exit code without a banner is no refusal: the version stays unknown, nothing is
    // logged and the check still passes.
    ASSERT_TRUE(check_java(script("silent-java", "exit 3").string(), channel.first));
    EXPECT_TRUE(events().empty());
}

TEST_F(CheckJava, MissingRuntimeGivesTheNotFoundMessage) {
    const std::string missing = (dir.path() / "no-such-java").string();
    auto result = check_java(missing, channel.first);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "Java wurde nicht gefunden ('" + missing +
                                  "'). Bitte JDK 25 installieren (z. B. von https://adoptium.net) und den Pfad "
                                  "ggf. in den Einstellungen setzen.");
    EXPECT_FALSE(check_java("korvane-no-such-java-on-path", channel.first));
    EXPECT_TRUE(events().empty());
}

struct SilentRuntime {
    const char* name;
    const char* body;  // $answered is a file beside the script
};

// A runtime that does not answer within the time limit, on the first probe or
// only on the second, is ended and counts as not found.
TEST_F(CheckJava, RuntimeThatDoesNotAnswerInTimeIsEndedAndNotFound) {
    // The second script answers its first run and leaves a marker file; the next run finds the
    // marker and sleeps.
    const SilentRuntime runtimes[] = {
        {"silent-java", "exec sleep 60"},
        {"slow-second-java", "[ -e \"$answered\" ] && exec sleep 60\ntouch \"$answered\"\necho 'openjdk version \"25\"' >&2"},
    };
    for (const auto& runtime : runtimes) {
        SCOPED_TRACE(runtime.name);
        const fs::path pids = dir.path() / (std::string(runtime.name) + ".pids");
        // exec keeps the shell's process id, so the id noted from $$ is also that of the sleep
        // looked for later.
        const std::string java =
            script(runtime.name, "echo $$ >> '" + pids.string() + "'\nanswered='" +
                                     (dir.path() / (std::string(runtime.name) + ".answered")).string() + "'\n" +
                                     runtime.body)
                .string();
        // The limit leaves a loaded machine ample time for the script's own
        // steps before it goes silent (noting its pid, an answering first probe).
        auto result = check_java(java, channel.first, JavaProbeLimits{.time_limit = std::chrono::seconds(3), .stop = {}});
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), "Java wurde nicht gefunden ('" + java +
                                      "'). Bitte JDK 25 installieren (z. B. von https://adoptium.net) und den Pfad "
                                      "ggf. in den Einstellungen setzen.");
        // The slow script did print version 25 once, yet no version is logged when the second
        // probe times out.
        EXPECT_TRUE(events().empty());
        std::ifstream started(pids);
        int probes = 0;
        for (int pid; started >> pid; ++probes) EXPECT_FALSE(process_alive(pid)) << pid;
        // One id is noted per run: silence on the first probe must stop the check before a second.
        EXPECT_EQ(probes, runtime.name == std::string("silent-java") ? 1 : 2);
    }
}

}  // namespace
