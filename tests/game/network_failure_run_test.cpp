/*
 * Runs the whole game worker against fake servers, each time with one network failure arranged,
 * and compares the events it sends. A case starts from a working fixture and then changes what it
 * needs: an address, a response, a certificate or a proxy variable. The events go into a channel
 * that is drained once the worker returns, and the hint is taken out of the list so that the rest
 * can be compared with a plain failed run. The expected texts carry placeholders because ports and
 * dates are known only at run time.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "app/game_worker.h"
#include "env_override.h"
#include "event_record.h"
#include "fixtures_game.h"
#include "fixtures_java.h"
#include "hanging_lookup.h"
#include "https_site.h"
#include "loopback_socket.h"
#include "proxy_variables.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// A port on 127.0.0.1 that refuses every connection: bound for the object's
// life, so nobody else takes it, and never listening.
class ClosedPort {
public:
    // Binding to port 0 lets the system pick a free port; getsockname then overwrites address with
    // the real one, whose port is in network byte order and needs ntohs.
    ClosedPort() : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address = loopback_address(0);
        socklen_t length = sizeof address;
        bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~ClosedPort() { close(fd_); }
    // The object owns the descriptor, so a copy would close it twice and give the port up early.
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    int fd_;
    int port_ = 0;
};

// The computer's date as the clock hint names it.
std::string local_date_text() {
    // localtime_r applies the computer's time zone and fills the caller's struct. The format gives
    // ten characters, such as 07.02.2031, so sixteen leave room for the terminator.
    const std::time_t now = std::time(nullptr);
    std::tm fields{};
    localtime_r(&now, &fields);
    char text[16];
    std::strftime(text, sizeof text, "%d.%m.%Y", &fields);
    return text;
}

// Events before the Error when the manifest request fails. They are compared for equality, so a
// changed status text or progress value in the worker has to be changed here too.
const Lines MANIFEST_STAGE = {"Log: Java erkannt: Version 25", "Status: Versions-Manifest laden …", "Progress: 0.05"};
// The same start, one step further: the documents were answered and the client JAR is the request
// that fails.
const Lines CLIENT_STAGE = {"Log: Java erkannt: Version 25", "Status: Versions-Manifest laden …", "Progress: 0.05",
                            "Status: Client-JAR laden …"};

// with_host fills in {host} while the case table is built; {date}, {base} and {closed} stay in the
// texts until the run is over.
const std::string NO_CONNECTION =
    "Hinweis: Keine Verbindung zu {host}. Prüfe, ob dieser Computer mit dem Internet verbunden ist und ob eine "
    "Firewall oder ein Virenscanner den Launcher blockiert, und versuche es dann erneut.";
const std::string WRONG_CLOCK =
    "Hinweis: Das Zertifikat von 127.0.0.1 gilt zum Datum dieses Computers ({date}) nicht. Meist geht die Uhr "
    "falsch: Stelle Datum und Uhrzeit richtig ein (am besten automatisch) und versuche es erneut.";
const std::string BUSY_SERVER =
    "Hinweis: Der Server 127.0.0.1 ist gerade überlastet oder außer Betrieb. Das liegt nicht an deinem Computer — "
    "versuche es später noch einmal.";

// Whole game runs whose requests fail as a player's do: each sends the plain
// run's events (its stages, Error, Finished) with exactly one hint right
// before the Error, or none where no hint fits.
class NetworkFailureRun : public testing::Test {
protected:
    // What a case changes before its run, once the fixture is published.
    struct Arrangement {
        // These refer to locals of expect_plain_run_with_hint, so what arrange changes or adds is
        // what the run uses, and it lives until the case ends.
        GameFakeServices& services;
        GameFixture& fixture;
        LaunchTargets& targets;
        std::vector<std::unique_ptr<EnvOverride>>& environment;
        std::vector<std::unique_ptr<HttpsSite>>& sites;
        const fs::path& site_root;
        const ClosedPort& closed;

        // Every address of the run on a site whose certificate has these dates.
        void all_on_site(CertificateDates dates, bool trusted) {
            // Points all service addresses at the new site and keeps the game folder. With
            // trusted, the site's CA file is named in the environment, which leaves only the dates
            // to refuse; without it the issuer is unknown.
            auto started = HttpsSite::start(site_root, {}, dates);
            ASSERT_TRUE(started.has_value()) << started.error();
            targets = fake_service_targets((*started)->base(), targets.game_dir);
            if (trusted) environment.push_back(std::make_unique<EnvOverride>("KORVANE_TEST_CA_FILE", (*started)->ca_file().c_str()));
            // Moved last, because base and ca_file are read through started before this; the
            // vector keeps the site alive during the run.
            sites.push_back(std::move(*started));
        }
    };
    struct Case {
        const char* name;
        // Called after the working fixture is published, so an answer served here replaces a good
        // one.
        std::function<void(Arrangement&)> arrange;
        Lines stage;                      // the plain run's events before its Error
        std::string error_start;          // how its Error begins
        std::optional<std::string> hint;
    };
    // In a case's texts: {base} is the fake services' address, {closed} the
    // closed port's and {date} the computer's date.
    static std::string filled(std::string text, const std::map<std::string, std::string>& values) {
        // The search resumes behind the inserted value, so a value containing its own placeholder
        // could not cause an endless loop. A placeholder without an entry in values stays as it
        // is.
        for (const auto& [name, value] : values) {
            for (auto at = text.find(name); at != std::string::npos; at = text.find(name, at + value.size())) {
                text.replace(at, name.size(), value);
            }
        }
        return text;
    }

    // The worker is called directly, so the channel is drained only after it has returned and the
    // list covers the whole run.
    Lines run(const LaunchTargets& targets) {
        auto [sender, receiver] = make_event_channel();
        game_worker(Session{"uuid-1", "Steve", "secret-token"},
                    Settings{.ram_gb = 1, .java_path = java25_wrapper().string()}, sender, nullptr, {}, targets);
        return describe_all(drain_all(receiver));
    }

    // A manifest failure with a hint gives six events: three stage events, the hint, Error and
    // Finished. The hint is at index 6 - 3 = 3; once it is erased, the first 5 - 2 = 3 events must
    // equal the stage list. Without a hint the five events are compared directly.
    void expect_plain_run_with_hint(const Case& c) {
        SCOPED_TRACE(c.name);
        TempDir game;
        GameFakeServices services;
        GameFixture fixture = fake_game_fixture(services.base(), {});
        LaunchTargets targets = services.targets(game.path() / ".minecraft");
        std::vector<std::unique_ptr<EnvOverride>> environment;
        std::vector<std::unique_ptr<HttpsSite>> sites;
        TempDir site_root;
        ClosedPort closed;
        Arrangement arrangement{services, fixture, targets, environment, sites, site_root.path(), closed};
        fixture.publish(services);
        c.arrange(arrangement);

        const std::string date_before = local_date_text();
        Lines events = run(targets);
        const std::string date_after = local_date_text();
        services.release();

        std::map<std::string, std::string> values{{"{base}", services.base()}, {"{closed}", closed.base()}};
        // Counts over the whole run, so an additional hint at an earlier place is noticed too.
        const auto hints = std::ranges::count_if(events, [](const std::string& e) { return e.starts_with("Log: Hinweis:"); });
        if (c.hint) {
            // Guards the index below: size() is unsigned, so with fewer than three events the
            // subtraction would wrap around.
            ASSERT_GE(events.size(), 3u);
            const std::string& shown = events[events.size() - 3];
            // A run across midnight may name either day.
            values["{date}"] = date_before;
            const std::string expected = "Log: " + filled(*c.hint, values);
            // The text with the earlier date is already stored in expected, so this entry can be
            // overwritten for the second comparison.
            values["{date}"] = date_after;
            EXPECT_TRUE(shown == expected || shown == "Log: " + filled(*c.hint, values)) << shown;
            EXPECT_EQ(hints, 1);
            // With the hint gone, the checks below are the same for runs with and without one.
            events.erase(events.end() - 3);
        } else {
            EXPECT_EQ(hints, 0);
        }
        ASSERT_GE(events.size(), 2u);
        EXPECT_EQ(Lines(events.begin(), events.end() - 2), c.stage);
        // Only the beginning is compared, because transport errors go on with details that vary,
        // such as the number of the closed port.
        EXPECT_TRUE(events[events.size() - 2].starts_with("Error: " + filled(c.error_start, values)))
            << events[events.size() - 2];
        EXPECT_EQ(events.back(), "Finished");
    }

    // As a fixture member it is in place before the first case and lasts through the last one. A
    // proxy set on the machine could otherwise take the requests meant for the fake servers.
    ProxyVariablesCleared cleared;
};

// The 6 is the length of {host}, and only the first occurrence is replaced. The text must contain
// it: otherwise find returns npos and replace throws.
std::string with_host(std::string text, const std::string& host) { return text.replace(text.find("{host}"), 6, host); }

TEST_F(NetworkFailureRun, EachFailureShowsItsHintBeforeTheUnchangedError) {
    const Case cases[] = {
        {"name not found",
         [](Arrangement& a) { a.targets = fake_service_targets(std::string("https://") + UNKNOWN_HOST, a.targets.game_dir); },
         MANIFEST_STAGE, std::string("Could not resolve host: ") + UNKNOWN_HOST, with_host(NO_CONNECTION, UNKNOWN_HOST)},
        {"closed port", [](Arrangement& a) { a.targets = fake_service_targets(a.closed.base(), a.targets.game_dir); },
         MANIFEST_STAGE, "Failed to connect to 127.0.0.1 port ", with_host(NO_CONNECTION, "127.0.0.1")},
        {"closed port after the documents were answered",
         [](Arrangement& a) {
             // The fixture is already published with a working client address, so the version
             // document must be published again to carry the closed one. Earlier requests of this
             // run were answered, so a hint about a missing connection would not fit and none is
             // expected.
             a.fixture.version["downloads"]["client"]["url"] = a.closed.base() + FIXTURE_CLIENT_PATH;
             a.fixture.publish(a.services);
         },
         CLIENT_STAGE, "Failed to connect to 127.0.0.1 port ", std::nullopt},
        {"certificate not yet valid", [](Arrangement& a) { a.all_on_site(CertificateDates::NotYetValid, true); },
         MANIFEST_STAGE, "SSL certificate problem: certificate is not yet valid", WRONG_CLOCK},
        {"certificate expired", [](Arrangement& a) { a.all_on_site(CertificateDates::Expired, true); }, MANIFEST_STAGE,
         "SSL certificate problem: certificate has expired", WRONG_CLOCK},
        {"certificate of an unknown issuer", [](Arrangement& a) { a.all_on_site(CertificateDates::Current, false); },
         MANIFEST_STAGE, "SSL certificate problem: unable to get local issuer certificate",
         "Hinweis: Das Zertifikat von 127.0.0.1 wurde nicht anerkannt. Meist prüft ein Virenscanner, eine Firewall "
         "oder das Netz (etwa in Schule oder Firma) verschlüsselte Verbindungen mit, oder die Zertifikatsliste dieses "
         "Launchers ist zu alt. Schalte die HTTPS-Prüfung des Virenscanners ab, versuche es in einem anderen Netz oder "
         "installiere die neueste Version des Launchers."},
        {"429 for the manifest", [](Arrangement& a) { a.services.serve(FAKE_MANIFEST_PATH, "", 429); }, MANIFEST_STAGE,
         std::string("{base}") + FAKE_MANIFEST_PATH + " -> HTTP 429 Too Many Requests", BUSY_SERVER},
        {"503 for the client JAR", [](Arrangement& a) { a.services.serve(FIXTURE_CLIENT_PATH, "", 503); },
         CLIENT_STAGE, std::string("Download fehlgeschlagen: {base}") + FIXTURE_CLIENT_PATH + " (HTTP 503 Service Unavailable)",
         BUSY_SERVER},
        {"404 for the manifest", [](Arrangement& a) { a.services.serve(FAKE_MANIFEST_PATH, "", 404); }, MANIFEST_STAGE,
         std::string("{base}") + FAKE_MANIFEST_PATH + " -> HTTP 404 Not Found",
         "Hinweis: Die Datei wurde auf dem Server 127.0.0.1 verschoben oder zurückgezogen. Versuche es später noch "
         "einmal."},
        {"stalled client JAR",
         [](Arrangement& a) {
             GameFixtureOptions options;
             // 1 << 20 is 1,048,576 bytes. This fixture is published over the first one before its
             // client path is stalled. The expected error speaks of 30 slow seconds, so the case
             // takes at least about that long.
             options.generated_client_size = 1 << 20;
             build_game_fixture(a.services.base(), options).publish(a.services);
             a.services.stall(FIXTURE_CLIENT_PATH);
         },
         CLIENT_STAGE, "Operation too slow. Less than 10 bytes/sec transferred the last 30 seconds",
         "Hinweis: Die Verbindung zu 127.0.0.1 ist zu langsam oder wurde unterbrochen. Versuche es erneut — was schon "
         "vollständig geladen ist, bleibt erhalten."},
        // The proxy's own hint is the one shown, not the one for no connection.
        {"proxy not reachable",
         [](Arrangement& a) { a.environment.push_back(std::make_unique<EnvOverride>("http_proxy", a.closed.base().c_str())); },
         MANIFEST_STAGE, "Failed to connect to 127.0.0.1 port ",
         "Hinweis: Der Proxy {closed} aus der Umgebungsvariable http_proxy lehnt die Verbindung ab oder ist nicht "
         "erreichbar. Prüfe die Proxy-Einstellung oder frage, wer dein Netz betreut."},
    };
    // A fatal assertion returns from the helper alone, so the remaining cases still run, and the
    // trace names the case that failed.
    for (const Case& c : cases) expect_plain_run_with_hint(c);
}

}  // namespace
