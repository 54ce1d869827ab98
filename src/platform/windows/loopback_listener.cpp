#include "platform/loopback_listener.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <system_error>
#include <utility>

#include "core/os_error.h"

namespace {

constexpr std::intptr_t NO_SOCKET = static_cast<std::intptr_t>(INVALID_SOCKET);

SOCKET native(std::intptr_t socket) { return static_cast<SOCKET>(socket); }

std::string wsa_error_text(int error) { return os_error_text(std::error_code(error, std::system_category())); }

std::string last_error_text() { return wsa_error_text(WSAGetLastError()); }

std::expected<void, std::string> set_non_blocking_flag(std::intptr_t socket, bool non_blocking) {
    u_long mode = non_blocking ? 1 : 0;
    if (ioctlsocket(native(socket), FIONBIO, &mode) == SOCKET_ERROR) return std::unexpected(last_error_text());
    return {};
}

void close_socket(std::intptr_t& socket) {
    if (socket != NO_SOCKET) closesocket(native(socket));
    socket = NO_SOCKET;
}

}  // namespace

LoopbackConnection::~LoopbackConnection() { close_socket(socket_); }

LoopbackConnection::LoopbackConnection(LoopbackConnection&& other) noexcept
    : socket_(std::exchange(other.socket_, NO_SOCKET)) {}

LoopbackConnection& LoopbackConnection::operator=(LoopbackConnection&& other) noexcept {
    if (this != &other) {
        close_socket(socket_);
        socket_ = std::exchange(other.socket_, NO_SOCKET);
    }
    return *this;
}

// Accepted sockets inherit the listener's non-blocking mode on Windows.
std::expected<void, std::string> LoopbackConnection::set_blocking() { return set_non_blocking_flag(socket_, false); }

std::expected<std::size_t, std::string> LoopbackConnection::receive(std::span<char> buffer,
                                                                    std::chrono::milliseconds wait) {
    WSAPOLLFD ready{native(socket_), POLLRDNORM, 0};
    int polled = WSAPoll(&ready, 1, static_cast<INT>(wait.count()));
    if (polled == SOCKET_ERROR) return std::unexpected(last_error_text());
    if (polled == 0) return std::unexpected(wsa_error_text(WSAETIMEDOUT));
    int got = recv(native(socket_), buffer.data(), static_cast<int>(buffer.size()), 0);
    if (got == SOCKET_ERROR) return std::unexpected(last_error_text());
    return static_cast<std::size_t>(got);
}

bool LoopbackConnection::send_all(std::string_view data) {
    while (!data.empty()) {
        int sent = send(native(socket_), data.data(), static_cast<int>(data.size()), 0);
        if (sent == SOCKET_ERROR) return false;
        data.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

// The listener holds one Winsock reference for its lifetime.
LoopbackListener::~LoopbackListener() {
    if (socket_ != NO_SOCKET) {
        close_socket(socket_);
        WSACleanup();
    }
}

LoopbackListener::LoopbackListener(LoopbackListener&& other) noexcept
    : socket_(std::exchange(other.socket_, NO_SOCKET)) {}

LoopbackListener& LoopbackListener::operator=(LoopbackListener&& other) noexcept {
    if (this != &other) {
        if (socket_ != NO_SOCKET) {
            close_socket(socket_);
            WSACleanup();
        }
        socket_ = std::exchange(other.socket_, NO_SOCKET);
    }
    return *this;
}

std::expected<LoopbackListener, std::string> LoopbackListener::bind_loopback() {
    WSADATA data;
    int started = WSAStartup(MAKEWORD(2, 2), &data);
    if (started != 0) return std::unexpected(wsa_error_text(started));
    SOCKET raw = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (raw == INVALID_SOCKET) {
        std::string text = last_error_text();
        WSACleanup();
        return std::unexpected(text);
    }
    LoopbackListener listener(static_cast<std::intptr_t>(raw));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (bind(raw, reinterpret_cast<const sockaddr*>(&address), sizeof address) == SOCKET_ERROR ||
        listen(raw, 128) == SOCKET_ERROR)
        return std::unexpected(last_error_text());
    return listener;
}

std::expected<std::uint16_t, std::string> LoopbackListener::port() const {
    sockaddr_in address{};
    int length = sizeof address;
    if (getsockname(native(socket_), reinterpret_cast<sockaddr*>(&address), &length) == SOCKET_ERROR)
        return std::unexpected(last_error_text());
    return ntohs(address.sin_port);
}

std::expected<void, std::string> LoopbackListener::set_non_blocking() { return set_non_blocking_flag(socket_, true); }

std::expected<std::optional<LoopbackConnection>, std::string> LoopbackListener::try_accept() {
    SOCKET raw = accept(native(socket_), nullptr, nullptr);
    if (raw != INVALID_SOCKET) return std::optional<LoopbackConnection>(LoopbackConnection(static_cast<std::intptr_t>(raw)));
    int error = WSAGetLastError();
    if (error == WSAEWOULDBLOCK || error == WSAEINTR) return std::optional<LoopbackConnection>();
    return std::unexpected(wsa_error_text(error));
}
