#include "platform/loopback_listener.h"

#include "platform/loopback_socket.h"

namespace {

constexpr int BIND_TRIES = 16;  // ports tried when [::1] is taken on the one chosen

}  // namespace

std::expected<void, std::string> LoopbackConnection::set_blocking() {
    return loopback_socket::set_non_blocking(socket_, false);
}

std::expected<LoopbackListener, std::string> LoopbackListener::bind_loopback(std::uint16_t first_port) {
    int ipv6_error = 0;
    for (int attempt = 0; attempt < BIND_TRIES; ++attempt) {
        auto ipv4 = loopback_socket::listen_ipv4(attempt == 0 ? first_port : 0);
        if (!ipv4) return std::unexpected(ipv4.error());
        auto port = loopback_socket::bound_port(*ipv4);
        if (!port) return std::unexpected(port.error());
        auto ipv6 = loopback_socket::listen_ipv6(*port);
        if (ipv6) return LoopbackListener(std::move(*ipv4), std::move(*ipv6));
        ipv6_error = ipv6.error();
        if (!loopback_socket::is_port_taken(ipv6_error)) break;
    }
    return std::unexpected(loopback_socket::error_text(ipv6_error));
}

std::expected<std::uint16_t, std::string> LoopbackListener::port() const {
    return loopback_socket::bound_port(ipv4_);
}

std::expected<void, std::string> LoopbackListener::set_non_blocking() {
    if (auto made = loopback_socket::set_non_blocking(ipv4_, true); !made) return made;
    if (holds_ipv6()) return loopback_socket::set_non_blocking(ipv6_, true);
    return {};
}

std::expected<std::optional<LoopbackConnection>, std::string> LoopbackListener::try_accept() {
    for (const SocketHandle* socket : {&ipv4_, &ipv6_}) {
        if (socket->native() == SocketHandle::NONE) continue;
        auto accepted = loopback_socket::accept_waiting(*socket);
        if (!accepted) return std::unexpected(accepted.error());
        if (*accepted != SocketHandle::NONE) return std::optional<LoopbackConnection>(LoopbackConnection(*accepted));
    }
    return std::optional<LoopbackConnection>();
}
