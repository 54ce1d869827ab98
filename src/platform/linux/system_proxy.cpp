#include "platform/system_proxy.h"

#include <dlfcn.h>

#include <cstdlib>
#include <string_view>

namespace {

// libproxy's C interface (libproxy 0.4), looked up at run time so that the
// launcher runs where the library is not installed.
struct pxProxyFactory;
using FactoryNew = pxProxyFactory* (*)();
using GetProxies = char** (*)(pxProxyFactory*, const char*);
using FactoryFree = void (*)(pxProxyFactory*);

// libproxy names a SOCKS 5 proxy "socks://", which libcurl does not know.
std::string curl_form(std::string_view proxy) {
    constexpr std::string_view SOCKS = "socks://";
    if (proxy.starts_with(SOCKS)) return "socks5://" + std::string(proxy.substr(SOCKS.size()));
    return std::string(proxy);
}

class LibproxySetting final : public SystemProxy {
public:
    LibproxySetting(pxProxyFactory* factory, GetProxies get_proxies, FactoryFree factory_free)
        : factory_(factory), get_proxies_(get_proxies), factory_free_(factory_free) {}
    ~LibproxySetting() override { factory_free_(factory_); }
    LibproxySetting(const LibproxySetting&) = delete;
    LibproxySetting& operator=(const LibproxySetting&) = delete;

    std::vector<std::string> proxies_for(const std::string& url) override {
        std::vector<std::string> proxies;
        char** list = get_proxies_(factory_, url.c_str());
        if (list == nullptr) return proxies;
        // The list and its texts are malloc'd; libproxy 0.4 frees them no other way.
        for (char** entry = list; *entry != nullptr; ++entry) {
            proxies.push_back(curl_form(*entry));
            std::free(*entry);
        }
        std::free(list);
        return proxies;
    }

    // libproxy applies the desktop's list of hosts that go direct itself and
    // does not hand it out.
    std::vector<std::string> bypass_patterns() const override { return {}; }

private:
    pxProxyFactory* factory_;
    GetProxies get_proxies_;
    FactoryFree factory_free_;
};

}  // namespace

std::unique_ptr<SystemProxy> open_system_proxy() {
    // Loaded once and kept: libproxy's modules register GLib types, which
    // cannot be unloaded again.
    static void* const library = dlopen("libproxy.so.1", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return nullptr;
    const auto factory_new = reinterpret_cast<FactoryNew>(dlsym(library, "px_proxy_factory_new"));
    const auto get_proxies = reinterpret_cast<GetProxies>(dlsym(library, "px_proxy_factory_get_proxies"));
    const auto factory_free = reinterpret_cast<FactoryFree>(dlsym(library, "px_proxy_factory_free"));
    pxProxyFactory* factory = factory_new && get_proxies && factory_free ? factory_new() : nullptr;
    if (factory == nullptr) return nullptr;
    return std::make_unique<LibproxySetting>(factory, get_proxies, factory_free);
}
