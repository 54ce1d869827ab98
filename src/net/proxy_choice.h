#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/event_queue.h"
#include "platform/system_proxy.h"

// The proxy of one run's transfers, in this order: the proxy variables (as
// libcurl reads them, proxy_environment.h), otherwise the system's setting
// (system_proxy.h). A redirect keeps the proxy of the address it began at.

// How a transfer to one address goes out.
struct ProxyRoute {
    std::string proxy;   // libcurl's form ("http://host:port"); empty: directly
    std::string origin;  // where the proxy was set, in the words of the hint
};

// The proxy the game is given on its command line.
struct GameProxy {
    bool socks = false;
    std::string host;
    std::string port;
    std::vector<std::string> bypass;  // glob patterns of hosts that go direct
};

// The German hint about a proxy that refused a transfer or could not be reached.
using ProxyHintSink = std::function<void(std::string)>;
// The sink of a run that reports to the window: the hint as a Log event.
ProxyHintSink hint_to_log(EventSender sender);

class ProxyChoice {
public:
    using SystemOpener = std::function<std::unique_ptr<SystemProxy>()>;
    // The system's setting is opened at the first address that needs it.
    explicit ProxyChoice(ProxyHintSink on_failure = {}, SystemOpener open_system = open_system_proxy);

    // The route to a web address; the system is asked once per scheme, host
    // and port in a run.
    const ProxyRoute& route(const std::string& url);
    // Whether the route to the address is had without asking the system's
    // setting, which may go to the network (a PAC script, auto-detection):
    // the proxy variables decide, the system names no proxy, or the address
    // has been routed before.
    bool route_known(const std::string& url);
    // Called when a transfer that began at the address failed because of its
    // proxy: the first time in the run, the hint goes to the sink.
    void proxy_failed(const std::string& url);
    // The route of the Minecraft services, the game's own web peer.
    std::optional<GameProxy> game_proxy();

private:
    void read_setting();

    ProxyHintSink on_failure_;
    SystemOpener open_system_;
    std::optional<bool> from_environment_;
    std::unique_ptr<SystemProxy> system_;
    std::map<std::string, ProxyRoute> routes_;  // by scheme://host:port
    bool hinted_ = false;
};
