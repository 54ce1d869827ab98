#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>

#include "connect_proxy.h"
#include "env_override.h"
#include "proxy_variables.h"
#include "event_record.h"
#include "fake_server.h"
#include "fixtures_game.h"
#include "game/install_game.h"
#include "temp_dir.h"

namespace {

constexpr const wchar_t* INTERNET_SETTINGS = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
constexpr const wchar_t* CONNECTIONS = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Connections";

// The user's proxy setting in both places Windows keeps it: the values that
// the Internet settings page writes, and the binary DefaultConnectionSettings
// that WinHTTP reads (a header, then the proxy, the bypass list and the PAC
// address, each a length and its bytes). Removed again when the object goes.
class WindowsProxySetting {
public:
    struct Values {
        std::string server;  // a fixed proxy, or empty
        std::string bypass;
        std::string script;  // a PAC address, or empty
    };
    explicit WindowsProxySetting(const Values& values) {
        const DWORD enable = values.server.empty() ? 0 : 1;
        RegSetKeyValueW(HKEY_CURRENT_USER, INTERNET_SETTINGS, L"ProxyEnable", REG_DWORD, &enable, sizeof enable);
        set_text(INTERNET_SETTINGS, L"ProxyServer", values.server);
        set_text(INTERNET_SETTINGS, L"ProxyOverride", values.bypass);
        set_text(INTERNET_SETTINGS, L"AutoConfigURL", values.script);
        constexpr DWORD MAGIC = 0x46, PROXY = 2, SCRIPT = 4, DIRECT = 1;
        std::string blob;
        const auto put_word = [&](DWORD word) { blob.append(reinterpret_cast<const char*>(&word), sizeof word); };
        const auto put_text = [&](const std::string& text) {
            put_word(static_cast<DWORD>(text.size()));
            blob += text;
        };
        put_word(MAGIC);
        put_word(0);
        put_word(DIRECT | (values.server.empty() ? 0 : PROXY) | (values.script.empty() ? 0 : SCRIPT));
        put_text(values.server);
        put_text(values.bypass);
        put_text(values.script);
        blob.append(32, '\0');
        RegSetKeyValueW(HKEY_CURRENT_USER, CONNECTIONS, L"DefaultConnectionSettings", REG_BINARY, blob.data(),
                        static_cast<DWORD>(blob.size()));
    }
    ~WindowsProxySetting() {
        const DWORD off = 0;
        RegSetKeyValueW(HKEY_CURRENT_USER, INTERNET_SETTINGS, L"ProxyEnable", REG_DWORD, &off, sizeof off);
        for (const wchar_t* name : {L"ProxyServer", L"ProxyOverride", L"AutoConfigURL"})
            RegDeleteKeyValueW(HKEY_CURRENT_USER, INTERNET_SETTINGS, name);
        RegDeleteKeyValueW(HKEY_CURRENT_USER, CONNECTIONS, L"DefaultConnectionSettings");
    }
    WindowsProxySetting(const WindowsProxySetting&) = delete;
    WindowsProxySetting& operator=(const WindowsProxySetting&) = delete;

private:
    static void set_text(const wchar_t* key, const wchar_t* name, const std::string& text) {
        const std::wstring wide(text.begin(), text.end());
        RegSetKeyValueW(HKEY_CURRENT_USER, key, name, REG_SZ, wide.c_str(),
                        static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t)));
    }
};

// Installs under Wine from nginx over TLS, which CTest runs beside Wine
// (https_site.sh), while Windows' proxy setting names a CONNECT proxy of this
// process for https. Every process of the prefix sees the setting, so these
// cases run alone; http, which the other tests' fakes speak, stays direct.
class WindowsProxyInstall : public testing::Test {
protected:
    void SetUp() override {
        const char* named = std::getenv("KORVANE_HTTPS_SITE");
        ASSERT_NE(named, nullptr);
        site = named;
        std::ifstream(site / "port") >> port;
        ASSERT_GT(port, 0);
        build_game_fixture(base(), GameFixtureOptions{}).write_to(site / "root");
    }

    std::string base() const { return "https://localhost:" + std::to_string(port); }

    std::expected<InstalledGame, std::string> install(std::optional<GameProxy>* game_proxy) {
        EnvOverride trust("KORVANE_TEST_CA_FILE", (site / "ca.pem").string().c_str());
        auto [sender, receiver] = make_event_channel();
        auto client = http_client(INSTALL_TIMEOUT);
        EXPECT_TRUE(client.has_value());
        auto installed = install_game(*client, fake_service_targets(base(), game.path() / ".minecraft"), sender);
        *game_proxy = client->game_proxy();
        return installed;
    }

    void expect_every_tunnel_to_the_site() const {
        const auto targets = proxy.targets();
        ASSERT_FALSE(targets.empty());
        EXPECT_EQ(proxy.tunnels(), targets.size());
        for (const auto& target : targets) EXPECT_EQ(target, "localhost:" + std::to_string(port));
    }

    ProxyVariablesCleared cleared;
    std::filesystem::path site;
    int port = 0;
    TempDir game;
    ConnectProxy proxy;
};

TEST_F(WindowsProxyInstall, InstallGoesThroughTheFixedProxyOfWindowsSettings) {
    WindowsProxySetting setting({.server = "https=" + proxy.address(), .bypass = "*.intranet.example", .script = ""});
    std::optional<GameProxy> game_proxy;
    const auto installed = install(&game_proxy);
    ASSERT_TRUE(installed.has_value()) << installed.error();
    expect_every_tunnel_to_the_site();
    ASSERT_TRUE(game_proxy);
    EXPECT_EQ(game_proxy->host, "127.0.0.1");
    EXPECT_EQ(game_proxy->port, std::to_string(proxy.port()));
    EXPECT_EQ(game_proxy->bypass, std::vector<std::string>{"*.intranet.example"});
}

TEST_F(WindowsProxyInstall, InstallFollowsThePacScriptOfWindowsSettings) {
    FakeServer scripts;
    scripts.http().Get("/proxy.pac", [&](const httplib::Request&, httplib::Response& response) {
        // WinHTTP would keep the connection for its pool, and the server's end would wait for it.
        response.set_header("Connection", "close");
        response.set_content("function FindProxyForURL(url, host) {\n"
                             "  if (url.substring(0, 6) == \"https:\") return \"PROXY " +
                                 proxy.address() + "\";\n  return \"DIRECT\";\n}\n",
                             "application/x-ns-proxy-autoconfig");
    });
    WindowsProxySetting setting({.server = "", .bypass = "", .script = scripts.base() + "/proxy.pac"});
    std::optional<GameProxy> game_proxy;
    const auto installed = install(&game_proxy);
    ASSERT_TRUE(installed.has_value()) << installed.error();
    expect_every_tunnel_to_the_site();
    EXPECT_GE(scripts.count("/proxy.pac"), 1u);
    ASSERT_TRUE(game_proxy);
    EXPECT_EQ(game_proxy->port, std::to_string(proxy.port()));
}

}  // namespace
