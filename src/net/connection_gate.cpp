/*
 * Keeps, for each origin, the one transfer opening a connection and the local ports its requests
 * went on. learn decides whether the rules apply at all: an origin outside multiplexing_ is never
 * held back. open_ahead or may_open enters the opener, and connected or forget must take it out
 * again, or other transfers stay refused.
 */
#include "net/connection_gate.h"

#include "net/url_parts.h"

void ConnectionGate::learn(const std::string& origin, bool multiplexes) {
    if (multiplexes) {
        multiplexing_.insert(origin);
    } else {
        // An opener entry may outlive this, but must_wait and opening also ask multiplexing_, so
        // nobody waits for it.
        multiplexing_.erase(origin);
    }
}

bool ConnectionGate::must_wait(const std::string& origin) const {
    const auto opener = opening_.find(origin);
    return opener != opening_.end() && !opener->second.ahead && multiplexing_.contains(origin);
}

bool ConnectionGate::opening(const std::string& origin) const {
    return opening_.contains(origin) && multiplexing_.contains(origin);
}

bool ConnectionGate::open_ahead(TransferNumber transfer, const std::string& origin) {
    const auto connections = connections_.find(origin);
    if (connections == connections_.end() || !connections->second.replaced || connections->second.spare != 0 ||
        !multiplexing_.contains(origin)) {
        return false;
    }
    // Fails when any transfer is already opening a connection to the origin, which keeps it to one
    // opener.
    return opening_.try_emplace(origin, Opener{transfer, true}).second;
}

bool ConnectionGate::may_open(TransferNumber transfer, const std::string& origin) {
    if (!multiplexing_.contains(origin)) return true;
    // A transfer opening the connection may try again (another address, a retry).
    const auto [opener, fresh] = opening_.try_emplace(origin, Opener{transfer, false});
    if (fresh || opener->second.transfer == transfer) {
        refused_.erase(transfer);
        return true;
    }
    refused_[transfer] = origin;
    return false;
}

void ConnectionGate::connected(TransferNumber transfer, const std::string& origin, long local_port) {
    const auto opener = opening_.find(origin);
    // Has to be read before settled, which erases the opener's entry.
    const bool opened_ahead =
        opener != opening_.end() && opener->second.transfer == transfer && opener->second.ahead;
    settled(transfer);
    if (!multiplexing_.contains(origin)) return;
    Connections& connections = connections_[origin];
    // Say requests go on port 5000, then 5001: the second sets replaced, and open_ahead may now
    // grant a spare. Port 5002 opened ahead is stored as spare and current stays 5001; the first
    // request on 5002 makes it current and clears spare, so another can be opened.
    if (opened_ahead) {
        connections.spare = local_port;
    } else if (local_port != connections.current) {
        // Either the spare taking over, or a connection opened because none
        // was usable (a spare the server has closed meanwhile is gone too).
        if (connections.current != 0) connections.replaced = true;
        connections.spare = 0;
        connections.current = local_port;
    }
}

void ConnectionGate::settled(TransferNumber transfer) {
    std::erase_if(opening_, [transfer](const auto& entry) { return entry.second.transfer == transfer; });
}

std::optional<std::string> ConnectionGate::forget(TransferNumber transfer) {
    settled(transfer);
    const auto found = refused_.find(transfer);
    if (found == refused_.end()) return std::nullopt;
    std::string origin = std::move(found->second);
    refused_.erase(found);
    return origin;
}

std::string connection_origin(const char* url) {
    const auto parts = url_parts(url);
    return parts ? parts->origin() : std::string();
}
