#include "platform/system_proxy.h"

#include <windows.h>
#include <winhttp.h>

#include <optional>

#include "platform/proxy_server_list.h"
#include "platform/windows/utf16.h"

namespace {

// A text that WinHTTP allocated, freed here.
std::string take(LPWSTR text) {
    if (text == nullptr) return {};
    std::string value = narrow(text);
    GlobalFree(text);
    return value;
}

struct HandleCloser {
    void operator()(HINTERNET handle) const { WinHttpCloseHandle(handle); }
};

// How long a PAC script or auto-detection may take to fetch, per step.
constexpr int SCRIPT_TIMEOUT_MS = 10000;

// The user's Internet settings, read once: a PAC script or auto-detection
// decides first, as Windows does, and where neither yields a script the fixed
// proxy with its bypass list applies.
class InternetSettings final : public SystemProxy {
public:
    InternetSettings(bool auto_detect, std::wstring script, std::string server, std::string bypass)
        : auto_detect_(auto_detect), script_(std::move(script)), server_(std::move(server)), bypass_(std::move(bypass)) {}

    std::vector<std::string> proxies_for(const std::string& url) override {
        const std::wstring wide_url = widen(url);
        URL_COMPONENTS parts{};
        parts.dwStructSize = sizeof parts;
        parts.dwSchemeLength = static_cast<DWORD>(-1);
        parts.dwHostNameLength = static_cast<DWORD>(-1);
        if (!WinHttpCrackUrl(wide_url.c_str(), 0, 0, &parts)) return {};
        const std::string scheme = narrow(std::wstring_view(parts.lpszScheme, parts.dwSchemeLength));
        const std::string host = narrow(std::wstring_view(parts.lpszHostName, parts.dwHostNameLength));
        if (auto decided = from_script(wide_url, scheme, host)) return *decided;
        if (server_.empty()) return {};
        if (bypassed(host, bypass_)) return {"direct://"};
        if (auto proxy = proxy_for_scheme(server_, scheme)) return {*proxy};
        return {"direct://"};
    }

    std::vector<std::string> bypass_patterns() const override {
        return server_.empty() ? std::vector<std::string>{} : bypass_glob_patterns(bypass_);
    }

private:
    // What the PAC script says for the address; nothing when there is no
    // script or it cannot be had (then it is not asked again this run).
    std::optional<std::vector<std::string>> from_script(const std::wstring& url, const std::string& scheme,
                                                        const std::string& host) {
        if ((!auto_detect_ && script_.empty()) || script_unavailable_) return std::nullopt;
        if (!session_) {
            session_.reset(WinHttpOpen(L"KorvaneClient-Launcher", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                                       WINHTTP_NO_PROXY_BYPASS, 0));
            if (!session_) return std::nullopt;
            WinHttpSetTimeouts(session_.get(), SCRIPT_TIMEOUT_MS, SCRIPT_TIMEOUT_MS, SCRIPT_TIMEOUT_MS,
                               SCRIPT_TIMEOUT_MS);
        }
        WINHTTP_AUTOPROXY_OPTIONS options{};
        if (auto_detect_) {
            options.dwFlags |= WINHTTP_AUTOPROXY_AUTO_DETECT;
            options.dwAutoDetectFlags = WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;
        }
        if (!script_.empty()) {
            options.dwFlags |= WINHTTP_AUTOPROXY_CONFIG_URL;
            options.lpszAutoConfigUrl = script_.c_str();
        }
        options.fAutoLogonIfChallenged = TRUE;
        WINHTTP_PROXY_INFO info{};
        if (!WinHttpGetProxyForUrl(session_.get(), url.c_str(), &options, &info)) {
            script_unavailable_ = true;
            return std::nullopt;
        }
        const std::string list = take(info.lpszProxy);
        const std::string bypass = take(info.lpszProxyBypass);
        // A script's "DIRECT" comes back as no named proxy.
        if (info.dwAccessType != WINHTTP_ACCESS_TYPE_NAMED_PROXY || list.empty() || bypassed(host, bypass)) {
            return std::vector<std::string>{"direct://"};
        }
        auto proxy = proxy_for_scheme(list, scheme);
        return std::vector<std::string>{proxy ? *proxy : "direct://"};
    }

    bool auto_detect_;
    std::wstring script_;
    std::string server_;
    std::string bypass_;
    std::unique_ptr<void, HandleCloser> session_;
    bool script_unavailable_ = false;
};

}  // namespace

std::unique_ptr<SystemProxy> open_system_proxy() {
    WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config{};
    if (!WinHttpGetIEProxyConfigForCurrentUser(&config)) return nullptr;
    const std::string script = take(config.lpszAutoConfigUrl);
    std::string server = take(config.lpszProxy);
    std::string bypass = take(config.lpszProxyBypass);
    if (!config.fAutoDetect && script.empty() && server.empty()) return nullptr;
    return std::make_unique<InternetSettings>(config.fAutoDetect != FALSE, widen(script), std::move(server),
                                              std::move(bypass));
}
