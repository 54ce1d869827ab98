#pragma once
#include <cstdint>
#include <expected>
#include <string>

#include "platform/loopback_listener.h"

// The socket steps of one OS that the loopback listener is made of (linux/
// and windows/loopback_listener.cpp); only the listener uses them.
namespace loopback_socket {

// Listening on 127.0.0.1 at `port` (0: chosen by the system), or the system's text.
std::expected<SocketHandle, std::string> listen_ipv4(std::uint16_t port);

// Listening on [::1] at `port` only (no IPv4-mapped traffic): the socket, NONE
// where the system has no IPv6 loopback, or the system's error code.
std::expected<SocketHandle, int> listen_ipv6(std::uint16_t port);

// Whether the error of listen_ipv6 says another program holds that port there.
bool is_port_taken(int error);
std::string error_text(int error);

std::expected<std::uint16_t, std::string> bound_port(const SocketHandle& socket);
std::expected<void, std::string> set_non_blocking(const SocketHandle& socket, bool non_blocking);

// The accepted native socket, SocketHandle::NONE when nothing is waiting, or the system's text.
std::expected<std::intptr_t, std::string> accept_waiting(const SocketHandle& socket);

}  // namespace loopback_socket
