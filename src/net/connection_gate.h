#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

// Which of a client's transfers may open a new connection. A host (scheme,
// host and port) that answers over HTTP/2 carries every transfer as a stream
// of one connection. When that connection ends (a GOAWAY at the server's
// request limit), every transfer that finds no usable connection would open
// one of its own (PIPEWAIT_WAITS_ONLY_WHILE_MULTIPLEXING_IS_UNKNOWN in
// curl_facts.h). The gate lets one transfer open such a host's next
// connection and keeps the others back until it is up, so they share it.
// Once a host has ended a connection, it will end the next one too: the gate
// then has the host's next connection opened ahead, while the current one
// still carries the requests, so the transfers that a GOAWAY sends back find
// it up; the spare stays idle until then
// (OLDEST_CONNECTION_IS_CHOSEN_WHILE_IT_TAKES_REQUESTS). Hosts that answered
// over HTTP/1.1, or have not answered yet, open connections as libcurl
// decides. The engine uses the gate, and the spare, only on a libcurl on which
// these facts were verified. Used by the engine's thread only.
// A transfer as the gate knows it: the engine's number for it, never reused
// while the engine lives.
using TransferNumber = std::uint64_t;

class ConnectionGate {
public:
    // From every transfer that got an answer: whether its host multiplexes.
    void learn(const std::string& origin, bool multiplexes);
    // What the last answer from the origin said (false before any).
    bool multiplexes(const std::string& origin) const { return multiplexing_.contains(origin); }
    // Whether a transfer to the origin waits now: the origin multiplexes and
    // has no usable connection while its next one is being opened.
    bool must_wait(const std::string& origin) const;
    // Whether a transfer held back for the origin still waits: any of its
    // connections is being opened.
    bool opening(const std::string& origin) const;
    // Asked as a transfer is about to start: whether it is to open the
    // origin's next connection ahead (it then counts as the opener).
    bool open_ahead(TransferNumber transfer, const std::string& origin);
    // Asked when the transfer is about to open a new connection to the
    // origin. A refusal is kept until forget.
    bool may_open(TransferNumber transfer, const std::string& origin);
    // The transfer's request is about to go on the connection with this local
    // port, opened or reused: the connection it was opening is open.
    void connected(TransferNumber transfer, const std::string& origin, long local_port);
    // The transfer has left the multi handle: it opens nothing any more.
    // Returns the origin it was last refused a connection to, if any.
    std::optional<std::string> forget(TransferNumber transfer);

private:
    struct Opener {
        TransferNumber transfer;
        bool ahead;  // the origin's current connection is still usable meanwhile
    };
    // An origin's connections as its requests have gone on them, by local port.
    struct Connections {
        long current = 0;  // the latest requests went on it
        long spare = 0;    // opened ahead and not yet used; 0: none
        bool replaced = false;  // a request has gone on a new connection after the first
    };
    void settled(TransferNumber transfer);

    std::set<std::string> multiplexing_;
    std::map<std::string, Opener> opening_;  // an origin's one transfer opening a connection
    std::map<std::string, Connections> connections_;
    std::map<TransferNumber, std::string> refused_;
};

// "https://host:443" for a URL: scheme, host and port, the port stated or the
// scheme's own; empty for text that is no URL.
std::string connection_origin(const char* url);
