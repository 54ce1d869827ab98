/*
 * Calls network_hint directly with hand-made failed requests and checks for the exact text or for
 * no hint at all. Each case combines the final error of a run, the requests that failed before it,
 * the kind of run and a fixed date. Nothing is sent, so the addresses serve only as text.
 */
#include <gtest/gtest.h>

#include "core/run_stop.h"
#include "game/download.h"
#include "game/network_hints.h"
#include "net/http_json.h"

namespace {

const std::string MANIFEST = "https://piston-meta.mojang.com/mc/game/version_manifest_v2.json";
const std::string LIBRARY = "https://maven.fabricmc.net/net/fabricmc/fabric-loader/0.19.3/fabric-loader-0.19.3.jar";
// A fixed date keeps the expected text independent of the clock; day and month are padded in the
// hint, giving 07.02.2031.
constexpr LocalDate TODAY{2031, 2, 7};

FailedRequest answered(const std::string& url, long status, const std::string& host) {
    FailedRequest failed;
    failed.url = url;
    failed.host = host;
    failed.kind = RequestFailure::Answered;
    failed.status = status;
    return failed;
}

// The url carries a query while the expected hints name only the host, so a hint quoting the whole
// address would fail the comparison.
FailedRequest transport(RequestFailure kind, const std::string& text, bool before_any_answer = true) {
    FailedRequest failed;
    failed.url = "https://login.live.com/oauth20_token.srf?secret=1";
    failed.host = "login.live.com";
    failed.kind = kind;
    failed.failure = text;
    failed.before_any_answer = before_any_answer;
    return failed;
}

// The rules the whole runs do not reach: which run a hint fits, which
// request the error came from, and the failures that get none.
TEST(NetworkHint, FitsTheRunAndOnlyTheRequestTheErrorCameFrom) {
    const std::string timed_out = "Operation timed out after 30000 milliseconds with 0 bytes received";
    const FailedRequest busy_document = answered(MANIFEST, 503, "piston-meta.mojang.com");
    const FailedRequest missing_file = answered(LIBRARY, 404, "maven.fabricmc.net");
    struct Case {
        const char* name;
        std::string error;
        std::vector<FailedRequest> failed;
        NetworkRun run;
        std::optional<std::string> hint;
    };
    // The error decides which failed request counts: the disk error matches none, so the 503
    // before it gives no hint, and the timeout's text leads to login.live.com, not to the busy
    // server listed first. The run matters too, as the 503 gets no hint in a sign-in.
    const Case cases[] = {
        {"a busy server in a sign-in", refused_answer_text(MANIFEST, 503), {busy_document}, NetworkRun::SignIn,
         std::nullopt},
        {"a 404 for a file", refused_download_text(LIBRARY, 404), {missing_file}, NetworkRun::Installation,
         std::nullopt},
        {"a file-system error after a refused prefetch", "No space left on device (os error 28)", {busy_document},
         NetworkRun::Installation, std::nullopt},
        {"the later of two failures", timed_out,
         {busy_document, transport(RequestFailure::TimedOut, timed_out, false)}, NetworkRun::SignIn,
         "Hinweis: Die Verbindung zu login.live.com ist zu langsam oder wurde unterbrochen. Versuche es erneut."},
        {"a stopped run", std::string(RUN_STOPPED), {transport(RequestFailure::Other, std::string(RUN_STOPPED))},
         NetworkRun::Installation, std::nullopt},
        {"a certificate refused when the clock is wrong", "SSL certificate problem: certificate has expired",
         {[] {
             // The helper has no parameter for the clock flag, so a lambda called on the spot sets
             // it and yields the finished request.
             FailedRequest failed = transport(RequestFailure::CertificateRefused,
                                              "SSL certificate problem: certificate has expired");
             failed.clock_outside_validity = true;
             return failed;
         }()},
         NetworkRun::SignIn,
         "Hinweis: Das Zertifikat von login.live.com gilt zum Datum dieses Computers (07.02.2031) nicht. Meist geht "
         "die Uhr falsch: Stelle Datum und Uhrzeit richtig ein (am besten automatisch) und versuche es erneut."},
    };
    for (const Case& c : cases) {
        // Optionals are compared whole: nullopt equals only a missing hint, and a text must match
        // to the last character.
        EXPECT_EQ(network_hint(c.error, c.failed, c.run, TODAY), c.hint) << c.name;
    }
}

}  // namespace
