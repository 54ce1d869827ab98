/*
 * Matches a run's error text against the texts its failed requests would have given, and turns the
 * first match into one line of advice. explain_network_failure gathers today's date and the
 * client's failed requests and sends the result; network_hint does the matching through
 * reported_as and hands the request to hint_for, which picks the line by kind of failure. A
 * request that was answered goes on to answered_hint, where the status decides. The comparison is
 * on exact text, so an error reworded on one side only loses its hint without any sign.
 */
#include "game/network_hints.h"

#include <cstdio>

#include "game/download.h"
#include "net/http_json.h"

namespace {

// How the run's error text came from a failed request, if it did.
enum class Reported { Not, AsTransport, AsDocument, AsFile };

// For an answered request the text is rebuilt from URL and status in both wordings, so the result
// also tells whether a document or a file was asked for; other kinds are compared with the stored
// failure text. The whole string has to be equal: an error with a prefix added counts as Not.
Reported reported_as(std::string_view error, const FailedRequest& failed) {
    if (failed.kind != RequestFailure::Answered) return error == failed.failure ? Reported::AsTransport : Reported::Not;
    if (error == refused_answer_text(failed.url, failed.status)) return Reported::AsDocument;
    if (error == refused_download_text(failed.url, failed.status)) return Reported::AsFile;
    return Reported::Not;
}

std::string date_text(const LocalDate& date) {
    // Day 5, month 3 and a four-digit year come out zero-padded as 10 characters, which with the
    // terminator fit the 16; snprintf cuts longer text instead of writing past the end.
    char text[16];
    std::snprintf(text, sizeof text, "%02u.%02u.%04d", date.day, date.month, date.year);
    return text;
}

std::optional<std::string> answered_hint(const FailedRequest& failed, Reported reported, NetworkRun run) {
    if (run != NetworkRun::Installation) return std::nullopt;
    if (failed.status == 429 || (failed.status >= 500 && failed.status <= 599)) {
        return "Hinweis: Der Server " + failed.host +
               " ist gerade überlastet oder außer Betrieb. Das liegt nicht an deinem Computer — versuche es später "
               "noch einmal.";
    }
    // A 404 for a file arrives as AsFile and falls through to no hint, as does a 403 for either.
    if (failed.status == 404 && reported == Reported::AsDocument) {
        return "Hinweis: Die Datei wurde auf dem Server " + failed.host +
               " verschoben oder zurückgezogen. Versuche es später noch einmal.";
    }
    return std::nullopt;
}

std::optional<std::string> hint_for(const FailedRequest& failed, Reported reported, NetworkRun run,
                                    const LocalDate& today) {
    switch (failed.kind) {
        case RequestFailure::Answered: return answered_hint(failed, reported, run);
        case RequestFailure::NoConnection:
            if (!failed.before_any_answer || failed.through_proxy) return std::nullopt;
            return "Hinweis: Keine Verbindung zu " + failed.host +
                   ". Prüfe, ob dieser Computer mit dem Internet verbunden ist und ob eine Firewall oder ein "
                   "Virenscanner den Launcher blockiert, und versuche es dann erneut.";
        case RequestFailure::CertificateRefused:
            if (failed.clock_outside_validity) {
                return "Hinweis: Das Zertifikat von " + failed.host + " gilt zum Datum dieses Computers (" +
                       date_text(today) +
                       ") nicht. Meist geht die Uhr falsch: Stelle Datum und Uhrzeit richtig ein (am besten "
                       "automatisch) und versuche es erneut.";
            }
            return "Hinweis: Das Zertifikat von " + failed.host +
                   " wurde nicht anerkannt. Meist prüft ein Virenscanner, eine Firewall oder das Netz (etwa in "
                   "Schule oder Firma) verschlüsselte Verbindungen mit, oder die Zertifikatsliste dieses Launchers "
                   "ist zu alt. Schalte die HTTPS-Prüfung des Virenscanners ab, versuche es in einem anderen Netz "
                   "oder installiere die neueste Version des Launchers.";
        case RequestFailure::TimedOut:
            return "Hinweis: Die Verbindung zu " + failed.host + " ist zu langsam oder wurde unterbrochen. " +
                   (run == NetworkRun::Installation
                        ? "Versuche es erneut — was schon vollständig geladen ist, bleibt erhalten."
                        : "Versuche es erneut.");
        case RequestFailure::Other: return std::nullopt;
    }
    // Reached only if kind holds a value that no case names; without a default label the compiler
    // can warn when a new kind is left out.
    return std::nullopt;
}

}  // namespace

std::optional<std::string> network_hint(std::string_view error, const std::vector<FailedRequest>& failed,
                                        NetworkRun run, const LocalDate& today) {
    // The first request with this text decides alone: when hint_for has no line for it, later
    // requests with the same text are not tried.
    for (const FailedRequest& request : failed) {
        if (const Reported reported = reported_as(error, request); reported != Reported::Not) {
            return hint_for(request, reported, run, today);
        }
    }
    return std::nullopt;
}

void explain_network_failure(const EventSender& sender, std::string_view error, const HttpClient& client,
                             NetworkRun run) {
    if (client.stop().stop_requested()) return;
    const LocalDate today = local_date(std::chrono::system_clock::now());
    if (auto hint = network_hint(error, client.failed_requests(), run, today)) sender.send(event::Log{std::move(*hint)});
}
