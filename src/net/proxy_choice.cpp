#include "net/proxy_choice.h"

#include <curl/curl.h>

#include "net/proxy_environment.h"
#include "net/service_addresses.h"

namespace {

constexpr const char* SYSTEM_ORIGIN = "den Proxy-Einstellungen des Systems";

struct UrlParts {
    std::string scheme, host, port;
};

// The parts of an address; for a proxy without a scheme, "http" as libcurl
// takes it, and without a port libcurl's proxy port 1080.
std::optional<UrlParts> url_parts(const std::string& url, bool is_proxy) {
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl_url(), curl_url_cleanup);
    const unsigned flags = is_proxy ? CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME : CURLU_NON_SUPPORT_SCHEME;
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), flags) != CURLUE_OK) return std::nullopt;
    UrlParts parts;
    for (auto [part, text] : {std::pair{CURLUPART_SCHEME, &parts.scheme}, std::pair{CURLUPART_HOST, &parts.host},
                              std::pair{CURLUPART_PORT, &parts.port}}) {
        char* value = nullptr;
        const unsigned get_flags = part == CURLUPART_PORT && !is_proxy ? CURLU_DEFAULT_PORT : 0;
        if (curl_url_get(handle.get(), part, &value, get_flags) == CURLUE_OK) {
            *text = value;
            curl_free(value);
        }
    }
    if (is_proxy && parts.port.empty()) parts.port = "1080";
    // IPv6 literals come in brackets, as the bypass lists and Java name them.
    if (parts.host.empty()) return std::nullopt;
    return parts;
}

// The first proxy of the system's list that libcurl can use; "direct://" first means none.
std::string first_proxy(const std::vector<std::string>& proxies) {
    for (const auto& proxy : proxies) {
        if (proxy == "direct://") return {};
        if (proxy.starts_with("http://") || proxy.starts_with("https://") || proxy.starts_with("socks4://") ||
            proxy.starts_with("socks5://")) {
            return proxy;
        }
    }
    return {};
}

}  // namespace

ProxyHintSink hint_to_log(EventSender sender) {
    return [sender = std::move(sender)](std::string hint) { sender.send(event::Log{std::move(hint)}); };
}

ProxyChoice::ProxyChoice(ProxyHintSink on_failure, SystemOpener open_system)
    : on_failure_(std::move(on_failure)), open_system_(std::move(open_system)) {}

void ProxyChoice::read_setting() {
    if (from_environment_) return;
    from_environment_ = environment_names_proxy();
    if (!*from_environment_ && open_system_) system_ = open_system_();
}

bool ProxyChoice::route_known(const std::string& url) {
    read_setting();
    const auto parts = url_parts(url, false);
    return *from_environment_ || !system_ || !parts ||
           routes_.contains(parts->scheme + "://" + parts->host + ":" + parts->port);
}

const ProxyRoute& ProxyChoice::route(const std::string& url) {
    static const ProxyRoute DIRECT;
    const auto parts = url_parts(url, false);
    if (!parts) return DIRECT;
    const std::string key = parts->scheme + "://" + parts->host + ":" + parts->port;
    if (auto known = routes_.find(key); known != routes_.end()) return known->second;

    read_setting();
    ProxyRoute found;
    if (*from_environment_) {
        if (auto named = environment_proxy(parts->scheme, parts->host)) {
            found = {std::move(named->proxy), "der Umgebungsvariable " + named->variable};
        }
    } else if (system_) {
        found.proxy = first_proxy(system_->proxies_for(url));
        if (!found.proxy.empty()) found.origin = SYSTEM_ORIGIN;
    }
    return routes_.emplace(key, std::move(found)).first->second;
}

void ProxyChoice::proxy_failed(const std::string& url) {
    if (hinted_ || !on_failure_) return;
    const ProxyRoute& failed = route(url);
    if (failed.proxy.empty()) return;
    hinted_ = true;
    // Named by scheme, host and port only: a user name and password in the
    // proxy's address never reach the log.
    const auto parts = url_parts(failed.proxy, true);
    const std::string named = parts ? parts->scheme + "://" + parts->host + ":" + parts->port + " " : std::string();
    on_failure_("Hinweis: Der Proxy " + named + "aus " + failed.origin +
                " lehnt die Verbindung ab oder ist nicht erreichbar. Prüfe die Proxy-Einstellung oder frage, wer "
                "dein Netz betreut.");
}

std::optional<GameProxy> ProxyChoice::game_proxy() {
    const ProxyRoute& services = route(std::string(MINECRAFT_SERVICES_BASE) + "/");
    if (services.proxy.empty()) return std::nullopt;
    const auto parts = url_parts(services.proxy, true);
    if (!parts) return std::nullopt;
    return GameProxy{.socks = parts->scheme.starts_with("socks"),
                     .host = parts->host,
                     .port = parts->port,
                     .bypass = from_environment_.value_or(false) ? environment_bypass_patterns()
                               : system_          ? system_->bypass_patterns()
                                                  : std::vector<std::string>{}};
}
