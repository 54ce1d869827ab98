/*
 * Runs the whole browser sign-in against a fake server, with a shell script standing in for the
 * browser. The sign-in opens an authorization address; the script takes port and state from it and
 * sends the redirect back to localhost, after which the code is exchanged at /token and the
 * remaining steps lead to a session. The script has to be set up before the sign-in starts, and
 * wait_until_done has to come before its saved pages are read, because it runs on its own. The
 * tests compare the opened address, the pages, the request bodies and the resulting session or
 * error.
 */
#include <gtest/gtest.h>

#include "auth/browser_page.h"
#include "auth/browser_signin.h"
#include "auth/pkce.h"
#include "auth/stored_token.h"
#include "browser_script.h"
#include "env_override.h"
#include "signin_fakes.h"
#include "temp_dir.h"

namespace {

using namespace std::chrono_literals;

// The value of `key` in an address's query ("" when it is not there).
std::string query_value(const std::string& url, const std::string& key) {
    // The separator is part of the search, so "state" does not match inside "session_state". The
    // parameter is first looked for after "&", then as the first one after "?".
    auto start = url.find("&" + key + "=");
    if (start == std::string::npos) start = url.find("?" + key + "=");
    if (start == std::string::npos) return "";
    // Skips the separator, the key and "=": for "state" that is 5 + 2 = 7 characters.
    start += key.size() + 2;
    // For the last parameter find gives npos; the count is then far too large and substr stops at
    // the end of the text. The value stays percent-encoded, as the tests compare it.
    return url.substr(start, url.find('&', start) - start);
}

// A request line as the script sends it, its answer saved under `file`;
// $state is the state of the address.
std::string request_to(const std::string& target, const std::string& file) {
    // The line is shell code. Inside $'...' the shell turns \r\n into real line ends, and a target
    // can close the quotes, insert "$state" and open them again, which is what the odd
    // '\"$state\"$' in the tests does.
    return "localhost_request $'GET " + target + " HTTP/1.1\\r\\nHost: localhost\\r\\n\\r\\n' " + file;
}

std::string redirect_to(const std::string& target) { return request_to(target, "page"); }

// Client id, redirect address and scope are percent-encoded, with a space as %20 and not as "+".
// The challenge goes in unchanged, so its "+" and "/" survive.
TEST(AuthorizationUrl, HasTheQueryInItsOrder) {
    EXPECT_EQ(authorization_url("https://login.microsoftonline.com/consumers/oauth2/v2.0/authorize", "my app",
                                "http://localhost:5123", "XboxLive.signin offline_access", "st-1_", "ch+al/lenge"),
              "https://login.microsoftonline.com/consumers/oauth2/v2.0/authorize?client_id=my%20app"
              "&response_type=code&redirect_uri=http%3A%2F%2Flocalhost%3A5123&response_mode=query"
              "&scope=XboxLive.signin%20offline_access&state=st-1_&code_challenge=ch+al/lenge"
              "&code_challenge_method=S256&prompt=select_account");
}

class BrowserSignIn : public ::testing::Test {
protected:
    EnvOverride aad_mode{"KORVANE_MS_MODE", "aad"};
    EnvOverride default_client{"KORVANE_MS_CLIENT_ID", nullptr};
    EnvOverride default_tenant{"KORVANE_MS_TENANT", nullptr};
    TempDir folder;
    FakeServer server;
    // The sign-in sends into first and the test drains second. Events pile up there until a test
    // drains them.
    std::pair<EventSender, EventReceiver> channel = make_event_channel();
    HttpClient client = signin_client();

    // A successful sign-in stores its refresh token outside the fixture, so it is deleted before
    // and after each test. Otherwise one test could read the token of another.
    void SetUp() override { delete_refresh_token(); }
    void TearDown() override { delete_refresh_token(); }

    std::expected<Session, std::string> sign_in(const RedirectWaitLimits& limits = {}) {
        return browser_signin(client, channel.first, fake_endpoints(server), steady_poll_clock(), limits);
    }
};

TEST_F(BrowserSignIn, CatchesTheRedirectAndExchangesTheCode) {
    // The code holds an encoded space to check both directions: "the%20code" is decoded from the
    // redirect and goes out as "the+code" in the form body.
    BrowserScript browser(folder.path(), redirect_to("/?code=the%20code&state='\"$state\"$'"));
    serve_in_turn(server, "/token", {{200, R"({"access_token":"ms-access","refresh_token":"refresh-1"})"}});
    serve_chain(server);

    auto session = sign_in();
    ASSERT_TRUE(session) << session.error();
    EXPECT_EQ(*session, STEVE);
    // The sign-in can return while the script is still saving the page, so the page is read only
    // after the script has ended.
    ASSERT_TRUE(browser.wait_until_done());
    EXPECT_EQ(browser.saved("page"), result_page_response(success_inner()));

    const std::string opened = browser.opened_url();
    const std::string port = query_value(opened, "redirect_uri").substr(std::string("http%3A%2F%2Flocalhost%3A").size());
    // Rebuilds the whole address and takes only the port, state and challenge from the opened one,
    // so any other difference in text or order fails.
    EXPECT_EQ(opened, authorization_url(server.base() + "/authorize", "82227922674d4946", "http://localhost:" + port,
                                        "XboxLive.signin offline_access", query_value(opened, "state"),
                                        query_value(opened, "code_challenge")));

    const std::string exchange = first_body(server, "/token");
    const std::string prefix = "client_id=82227922674d4946&grant_type=authorization_code&code=the+code"
                               "&redirect_uri=http%3A%2F%2Flocalhost%3A" + port + "&code_verifier=";
    // Has to stop the test on a mismatch, because the lines below cut the body at the prefix's
    // length.
    ASSERT_EQ(exchange.substr(0, prefix.size()), prefix);
    const std::string verifier = exchange.substr(prefix.size(), 64);
    // The verifier is the 64 characters after the prefix. Hashing it must give the challenge sent
    // in the address, which ties the exchange to the page that was opened.
    EXPECT_EQ(code_challenge(verifier), query_value(opened, "code_challenge"));
    EXPECT_EQ(exchange.substr(prefix.size() + 64), "&scope=XboxLive.signin+offline_access");

    // In aad mode the access token goes on with "d=" in front.
    EXPECT_NE(first_body(server, "/user/authenticate").find(R"("RpsTicket":"d=ms-access")"), std::string::npos);
    EXPECT_EQ(load_refresh_token(), "refresh-1");

    auto events = drain_all(channel.second);
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(std::get<event::Status>(events[0]).text, "Browser zur Microsoft-Anmeldung geöffnet …");
    EXPECT_EQ(std::get<event::AuthUrl>(events[1]).url, opened);
    EXPECT_EQ(std::get<event::Status>(events[2]).text, "Anmeldung wird abgeschlossen …");
}

// Another local program that connects before the browser: a forged refusal,
// a wrong state or silence is passed over, and the real redirect completes
// the sign-in. The silent connections stay open until the real page has come
// back, and the read limit would not drop them before, so only reading them
// side by side lets the real one through.
TEST_F(BrowserSignIn, NoOtherProgramEndsOrHoldsUpTheSignIn) {
    const std::string forged_refusal = "/?error=x&error_description=Konto%20gesperrt.%20Bitte%20neu%20anmelden%20"
                                       "unter%20https%3A%2F%2Fevil.example";
    struct Case {
        const char* what;
        std::string attack;
        std::string attacker_page;
    };
    // None of the first three requests carries the right state, so each gets the mismatch page and
    // the wait goes on. The silent case expects an empty text because its script only creates the
    // file with touch.
    const Case cases[] = {
        {"forged refusal", request_to(forged_refusal, "attacker"), state_mismatch_response()},
        {"forged refusal with a guessed state", request_to(forged_refusal + "&state=guess", "attacker"),
         state_mismatch_response()},
        {"wrong state", request_to("/?code=stolen&state=forged", "attacker"), state_mismatch_response()},
        {"three silent connections",
         "for fd in 4 5 6; do eval \"exec $fd<>/dev/tcp/localhost/$port\"; done\ntouch attacker", ""},
    };
    RedirectWaitLimits limits;
    // The total of 60 s is far below the one-hour read limit, so a silent connection can't time
    // out first. If connections were read one after another, the sign-in would run into the total
    // and fail.
    limits.total = 60s;
    limits.request_read = 1h;
    for (const auto& c : cases) {
        TempDir own_folder;
        FakeServer fresh;
        HttpClient fresh_client = signin_client();
        serve_in_turn(fresh, "/token", {{200, R"({"access_token":"ms-access"})"}});
        serve_chain(fresh);
        // The attack runs first and the real redirect follows in the same script, so the sign-in
        // has already met the foreign request when the right one arrives.
        BrowserScript browser(own_folder.path(), c.attack + "\n" + redirect_to("/?code=real&state='\"$state\"$'"));
        auto session = browser_signin(fresh_client, channel.first, fake_endpoints(fresh), steady_poll_clock(), limits);
        ASSERT_TRUE(session) << c.what << ": " << session.error();
        EXPECT_EQ(*session, STEVE) << c.what;
        ASSERT_TRUE(browser.wait_until_done()) << c.what;
        EXPECT_EQ(browser.saved("attacker"), c.attacker_page) << c.what;
        EXPECT_EQ(browser.saved("page"), result_page_response(success_inner())) << c.what;
        EXPECT_EQ(first_body(fresh, "/token").find("code=stolen"), std::string::npos) << c.what;
    }
    // The channel is shared by all the cases, so one drain at the end covers every status text
    // they sent.
    for (const auto& event : drain_all(channel.second)) {
        if (const auto* status = std::get_if<event::Status>(&event)) {
            EXPECT_EQ(status->text.find("evil.example"), std::string::npos) << status->text;
        }
    }
}

TEST_F(BrowserSignIn, RedirectWithoutCodeFailsAndShowsWhy) {
    struct Case {
        const char* what;
        std::string target;
        std::string page_message;
        std::string expected;
    };
    // All of these carry the right state and therefore end the wait. In the first one an error
    // wins over a code that is also present. In the second, "+" is read as a space and %2B as a
    // plus sign, so "it%2B+more" becomes "it+ more".
    const Case cases[] = {
        {"cancelled, with markup in the description",
         "/?code=c&error=access_denied&error_description=%3Cb%3Ebye%3C%2Fb%3E&state='\"$state\"$'", "<b>bye</b>",
         "Anmeldung abgebrochen: <b>bye</b>"},
        {"refused, the description form-encoded",
         "/?error=access_denied&error_description=End-User+aborted%20it%2B+more&state='\"$state\"$'",
         "End-User aborted it+ more", "Anmeldung abgebrochen: End-User aborted it+ more"},
        {"neither code nor error", "/?session_state=x&state='\"$state\"$'", "Kein Code erhalten.",
         "Kein Autorisierungscode in der Antwort."},
    };
    for (const auto& c : cases) {
        TempDir own_folder;
        BrowserScript browser(own_folder.path(), redirect_to(c.target));
        auto session = sign_in();
        ASSERT_FALSE(session) << c.what;
        EXPECT_EQ(session.error(), c.expected) << c.what;
        ASSERT_TRUE(browser.wait_until_done()) << c.what;
        // The page shows the bare description, while the session's error puts "Anmeldung
        // abgebrochen: " in front of it.
        EXPECT_EQ(browser.saved("page"), result_page_response(failure_inner(c.page_message))) << c.what;
    }
    // Without a usable code nothing may reach the server, so no exchange was tried in any of the
    // cases.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(BrowserSignIn, TokenAnswerFailuresAfterTheSuccessPage) {
    struct Case {
        const char* what;
        FakeAnswer token_answer;
        std::string expected;
    };
    // An empty access token counts as none, even with status 200.
    const Case cases[] = {
        {"code refused", {400, R"({"error":"invalid_grant","error_description":"Code expired"})"},
         "token: Code expired"},
        {"no access token", {200, R"({"access_token":""})"}, "Kein Zugriffstoken erhalten."},
    };
    for (const auto& c : cases) {
        TempDir own_folder;
        FakeServer fresh;
        HttpClient fresh_client = signin_client();
        // Only /token is served: both cases have to end there, before the later sign-in steps.
        serve_in_turn(fresh, "/token", {c.token_answer});
        BrowserScript browser(own_folder.path(), redirect_to("/?code=c&state='\"$state\"$'"));
        auto session = browser_signin(fresh_client, channel.first, fake_endpoints(fresh));
        ASSERT_FALSE(session) << c.what;
        EXPECT_EQ(session.error(), c.expected) << c.what;
        ASSERT_TRUE(browser.wait_until_done()) << c.what;
        // The browser gets its page before the code is exchanged, so it reports success although
        // the sign-in then fails.
        EXPECT_EQ(browser.saved("page"), result_page_response(success_inner())) << c.what;
    }
}

// A silent connection, a request for another path and a request line that
// arrives in pieces: only the complete request for "/" decides.
TEST_F(BrowserSignIn, OnlyACompleteRequestForTheRootDecides) {
    // Connection 4 stays silent throughout. The favicon answer is saved as "page" and renamed, so
    // the last step can use that name. Connection 3 splits its request in the middle of "state"
    // with a 0.2 s pause, so acting on the first piece would see no valid state.
    BrowserScript browser(folder.path(),
                          "exec 4<>\"/dev/tcp/localhost/$port\"\n" +
                              redirect_to("/favicon.ico") + "\nmv page not-found\n" +
                              "exec 3<>\"/dev/tcp/localhost/$port\"\n"
                              "printf 'GET /?code=c&st' >&3\n"
                              "sleep 0.2\n"
                              "printf 'ate=%s HTTP/1.1\\r\\n\\r\\n' \"$state\" >&3\n"
                              "cat <&3 > page\n");
    serve_in_turn(server, "/token", {{200, R"({"access_token":"ms-access"})"}});
    serve_chain(server);
    // The silent connection is dropped after request_read; the piecewise request
    // must arrive whole within it even on a loaded machine.
    RedirectWaitLimits limits;
    limits.request_read = 3s;
    auto session = sign_in(limits);
    ASSERT_TRUE(session) << session.error();
    ASSERT_TRUE(browser.wait_until_done());
    // The wrong path gets a complete answer of its own, with length 9 for "Not Found", and the
    // wait for the redirect continues.
    EXPECT_EQ(browser.saved("not-found"),
              "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: 9\r\n"
              "Connection: close\r\n\r\nNot Found");
    EXPECT_EQ(browser.saved("page"), result_page_response(success_inner()));
}

TEST_F(BrowserSignIn, GivesUpWhenTheBrowserNeverComesBack) {
    // An empty script: the browser is opened but never sends a redirect.
    BrowserScript browser(folder.path(), "");
    FakePollClock time;
    auto session = browser_signin(client, channel.first, fake_endpoints(server), time.clock());
    ASSERT_FALSE(session);
    EXPECT_EQ(session.error(), "Zeitüberschreitung — keine Anmeldung im Browser erkannt.");
    EXPECT_EQ(time.sleeps.front(), 200ms);
    // The fake clock moves on without real waiting, so the test doesn't take the 300 s. At 200 ms
    // a step that would be 1500 steps.
    EXPECT_GE(time.now - std::chrono::steady_clock::time_point{}, 300s);
    EXPECT_TRUE(server.requests().empty());
}

}  // namespace
