#pragma once
#include <map>
#include <optional>
#include <set>
#include <string>

// Which of a client's transfers may open a new connection. A host (scheme,
// host and port) that answers over HTTP/2 carries every transfer as a stream
// of one connection. When that connection ends (a GOAWAY at the server's
// request limit), libcurl 7.88 lets PIPEWAIT wait only while a host's
// multiplexing is unknown, so every transfer that finds no usable connection
// would open one of its own. The gate lets one transfer open such a host's
// next connection and keeps the others back until it is up, so they share
// it. Hosts that answered over HTTP/1.1, or have not answered yet, open
// connections as libcurl decides. Used by the engine's thread only.
class ConnectionGate {
public:
    // From every transfer that got an answer: whether its host multiplexes.
    void learn(const std::string& origin, bool multiplexes);
    // Whether a transfer to the origin waits now: the origin multiplexes and
    // its next connection is being opened.
    bool must_wait(const std::string& origin) const;
    // Asked when the transfer is about to open a new connection to the
    // origin. A refusal is kept until forget.
    bool may_open(const void* transfer, const std::string& origin);
    // The transfer's connection is up: the connection it was opening is open.
    void settled(const void* transfer);
    // The transfer has left the multi handle: it opens nothing any more.
    // Returns the origin it was last refused a connection to, if any.
    std::optional<std::string> forget(const void* transfer);

private:
    std::set<std::string> multiplexing_;
    std::map<std::string, const void*> opening_;  // an origin's one transfer opening a connection
    std::map<const void*, std::string> refused_;
};

// "https://host:443" for a URL: scheme, host and port, the port stated or the
// scheme's own; empty for text that is no URL.
std::string connection_origin(const char* url);
