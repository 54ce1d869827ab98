#include <gtest/gtest.h>

#include <map>

#include "env_override.h"
#include "proxy_variables.h"
#include "net/proxy_choice.h"

namespace {

// A system setting that answers from a table by host and counts its questions.
class TableProxy final : public SystemProxy {
public:
    TableProxy(std::map<std::string, std::vector<std::string>> answers, std::vector<std::string> bypass, int& asked)
        : answers_(std::move(answers)), bypass_(std::move(bypass)), asked_(asked) {}
    std::vector<std::string> proxies_for(const std::string& url) override {
        ++asked_;
        for (const auto& [host, answer] : answers_) {
            if (url.find("://" + host) != std::string::npos) return answer;
        }
        return {};
    }
    std::vector<std::string> bypass_patterns() const override { return bypass_; }

private:
    std::map<std::string, std::vector<std::string>> answers_;
    std::vector<std::string> bypass_;
    int& asked_;
};

// Every proxy variable cleared for the test, whatever the machine has set.
class ProxyChoiceTest : public testing::Test {
protected:
    ProxyChoice choice_with(std::map<std::string, std::vector<std::string>> answers,
                            std::vector<std::string> bypass = {}) {
        return ProxyChoice([this](std::string hint) { hints.push_back(std::move(hint)); },
                           [this, answers, bypass] {
                               ++opened;
                               return std::make_unique<TableProxy>(answers, bypass, asked);
                           });
    }

    ProxyVariablesCleared cleared;
    int opened = 0;
    int asked = 0;
    std::vector<std::string> hints;
};

TEST_F(ProxyChoiceTest, SystemIsAskedOncePerSchemeHostAndPortAndItsFirstUsableAnswerIsTaken) {
    auto choice = choice_with({{"files.example", {"http://p.example:3128", "direct://"}},
                               {"direct.example", {"direct://", "http://p.example:3128"}},
                               {"odd.example", {"ftp://f.example:21", "socks5://s.example:1080"}}});
    EXPECT_EQ(choice.route("https://files.example/a.jar").proxy, "http://p.example:3128");
    EXPECT_EQ(choice.route("https://files.example/b.jar").proxy, "http://p.example:3128");
    EXPECT_EQ(choice.route("https://files.example:443/c.jar").proxy, "http://p.example:3128");
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(choice.route("https://files.example:8443/d.jar").origin, "den Proxy-Einstellungen des Systems");
    EXPECT_EQ(choice.route("https://direct.example/").proxy, "");
    EXPECT_EQ(choice.route("https://odd.example/").proxy, "socks5://s.example:1080");
    EXPECT_EQ(choice.route("https://unnamed.example/").proxy, "");
    EXPECT_EQ(asked, 5);
    EXPECT_EQ(opened, 1);
}

// Known without asking the system: what the variables decide, or with no
// system setting at all; an address the system names is known once asked.
TEST_F(ProxyChoiceTest, RouteIsKnownWithoutTheSystemOnlyWhereNothingNeedsAsking) {
    const std::string address = "https://files.example/a.jar";
    auto with_system = choice_with({{"files.example", {"http://p.example:3128"}}});
    EXPECT_FALSE(with_system.route_known(address));
    EXPECT_EQ(asked, 0);
    with_system.route("https://files.example/b.jar");
    EXPECT_TRUE(with_system.route_known(address));
    EXPECT_FALSE(with_system.route_known("https://other.example/"));

    ProxyChoice without_system({}, [] { return std::unique_ptr<SystemProxy>(); });
    EXPECT_TRUE(without_system.route_known(address));
    {
        EnvOverride set("https_proxy", "http://127.0.0.1:9");
        auto from_variables = choice_with({{"files.example", {"http://p.example:3128"}}});
        EXPECT_TRUE(from_variables.route_known(address));
    }
    EXPECT_EQ(asked, 1);
}

TEST_F(ProxyChoiceTest, VariablesWinOverTheSystemAsLibcurlReadsThem) {
    struct Case {
        std::vector<std::pair<const char*, const char*>> variables;
        const char* url;
        const char* proxy;
        const char* origin;
    };
    const Case cases[] = {
        {{{"https_proxy", "http://a:1"}}, "https://x.example/", "http://a:1", "der Umgebungsvariable https_proxy"},
#ifndef _WIN32
        // Windows' variable names ignore case, so there the lower-case name is found first.
        {{{"HTTPS_PROXY", "b:2"}}, "https://x.example/", "b:2", "der Umgebungsvariable HTTPS_PROXY"},
        {{{"https_proxy", "a:1"}, {"HTTPS_PROXY", "b:2"}}, "https://x.example/", "a:1",
         "der Umgebungsvariable https_proxy"},
        {{{"ALL_PROXY", "c:3"}}, "https://x.example/", "c:3", "der Umgebungsvariable ALL_PROXY"},
#endif
        {{{"https_proxy", "a:1"}}, "http://x.example/", "", ""},
        {{{"https_proxy", ""}, {"all_proxy", "c:3"}}, "https://x.example/", "c:3", "der Umgebungsvariable all_proxy"},
        {{{"https_proxy", "a:1"}, {"no_proxy", "x.example"}}, "https://x.example/", "", ""},
        {{{"https_proxy", "a:1"}, {"no_proxy", "other.example, .x.example"}}, "https://www.x.example/", "", ""},
        {{{"https_proxy", "a:1"}, {"NO_PROXY", "x.example"}}, "https://notx.example/", "a:1",
         "der Umgebungsvariable https_proxy"},
        {{{"https_proxy", "a:1"}, {"no_proxy", "*"}}, "https://x.example/", "", ""},
    };
    for (const auto& [variables, url, proxy, origin] : cases) {
        std::vector<std::unique_ptr<EnvOverride>> set;
        for (const auto& [name, value] : variables) set.push_back(std::make_unique<EnvOverride>(name, value));
        auto choice = choice_with({{"x.example", {"http://system:9"}}});
        const ProxyRoute route = choice.route(url);
        EXPECT_EQ(route.proxy, proxy) << url << " with " << variables.front().first;
        EXPECT_EQ(route.origin, origin) << url << " with " << variables.front().first;
    }
    EXPECT_EQ(opened, 0);
}

// The proxy is named without the user name and password its address may carry.
TEST_F(ProxyChoiceTest, FailedProxyGivesOneHintNamingItAndWhereItWasSet) {
    EnvOverride set("https_proxy", "http://spieler:geheim@127.0.0.1:9");
    auto choice = choice_with({});
    choice.proxy_failed("https://a.example/x");
    choice.proxy_failed("https://b.example/y");
    EXPECT_EQ(hints, (std::vector<std::string>{
                         "Hinweis: Der Proxy http://127.0.0.1:9 aus der Umgebungsvariable https_proxy lehnt die "
                         "Verbindung ab oder ist nicht erreichbar. Prüfe die Proxy-Einstellung oder frage, wer dein "
                         "Netz betreut."}));
}

TEST_F(ProxyChoiceTest, AddressWithoutProxyGivesNoHint) {
    auto choice = choice_with({{"proxied.example", {"http://p:1"}}});
    choice.proxy_failed("https://direct.example/");
    EXPECT_TRUE(hints.empty());
    choice.proxy_failed("https://proxied.example/");
    ASSERT_EQ(hints.size(), 1u);
    EXPECT_NE(hints[0].find("http://p:1 aus den Proxy-Einstellungen des Systems"), std::string::npos) << hints[0];
}

TEST_F(ProxyChoiceTest, GameGetsTheProxyOfTheMinecraftServicesWithTheBypassList) {
    {
        EnvOverride set("https_proxy", "proxy.example");
        EnvOverride direct("no_proxy", "intranet.example,.corp.example");
        const auto game = choice_with({}).game_proxy();
        ASSERT_TRUE(game);
        EXPECT_FALSE(game->socks);
        EXPECT_EQ(game->host, "proxy.example");
        EXPECT_EQ(game->port, "1080");
        EXPECT_EQ(game->bypass, (std::vector<std::string>{"intranet.example", "*.intranet.example", "corp.example",
                                                           "*.corp.example"}));
    }
    const auto socks = choice_with({{"api.minecraftservices.com", {"socks5://[::1]:1081"}}}, {"*.lan"}).game_proxy();
    ASSERT_TRUE(socks);
    EXPECT_TRUE(socks->socks);
    EXPECT_EQ(socks->host, "[::1]");
    EXPECT_EQ(socks->port, "1081");
    EXPECT_EQ(socks->bypass, std::vector<std::string>{"*.lan"});
    EXPECT_FALSE(choice_with({{"piston-meta.mojang.com", {"http://p:1"}}}).game_proxy());
}

}  // namespace
