#pragma once
#include <memory>
#include <string>
#include <vector>

// The system's proxy setting, which the launcher follows when no proxy
// variable is set: on Windows the user's Internet settings (a fixed proxy with
// its bypass list, a PAC script or auto-detection), on Linux the desktop's
// setting through libproxy (GNOME, KDE, PAC), which is loaded only where it is
// installed. One reader per run; it may block on the network (a PAC script),
// so only worker threads use it.
class SystemProxy {
public:
    virtual ~SystemProxy() = default;
    // The proxies the setting names for a web address, best first, as libcurl
    // names them ("http://host:port", "socks4://host:port", "socks5://host:port")
    // or "direct://" for a direct connection. Empty: no proxy.
    virtual std::vector<std::string> proxies_for(const std::string& url) = 0;
    // The setting's hosts that go direct, as glob patterns ("example.com",
    // "*.example.com", "10.*"), where the setting keeps such a list.
    virtual std::vector<std::string> bypass_patterns() const = 0;
};

// Nothing when the system names no proxy or its setting cannot be read (on
// Linux also when libproxy is not installed).
std::unique_ptr<SystemProxy> open_system_proxy();
