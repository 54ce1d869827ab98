#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

// A TCP listener on the loopback addresses for the browser's sign-in
// redirect, and the connections it accepts. Failures carry the system's text.
// Both close their sockets when destroyed.

// Owns one native socket (a file descriptor or a SOCKET) and closes it.
class SocketHandle {
public:
    static constexpr std::intptr_t NONE = -1;  // also INVALID_SOCKET on Windows
    explicit SocketHandle(std::intptr_t native) : native_(native) {}
    ~SocketHandle() { close(); }
    SocketHandle(SocketHandle&& other) noexcept : native_(std::exchange(other.native_, NONE)) {}
    SocketHandle& operator=(SocketHandle&& other) noexcept {
        if (this != &other) {
            close();
            native_ = std::exchange(other.native_, NONE);
        }
        return *this;
    }
    std::intptr_t native() const { return native_; }

private:
    void close();  // per OS
    std::intptr_t native_;
};

class LoopbackConnection {
public:
    // Blocking mode for the reads and writes that follow.
    std::expected<void, std::string> set_blocking();

    // Waits up to `wait` for bytes and reads what has arrived into `buffer`:
    // their count (0 means the peer closed), nothing when no byte came in
    // time, or the system's text.
    std::expected<std::optional<std::size_t>, std::string> receive(std::span<char> buffer,
                                                                   std::chrono::milliseconds wait);

    // Sends every byte; false when the peer went away first.
    bool send_all(std::string_view data);

private:
    friend class LoopbackListener;
    explicit LoopbackConnection(std::intptr_t socket) : socket_(socket) {}
    SocketHandle socket_;
};

class LoopbackListener {
public:
    // 127.0.0.1 with a port chosen by the system (the first try on
    // `first_port` when it is not 0), backlog 128, and [::1] on the same port
    // wherever the system has an IPv6 loopback, so that no other program can
    // take "localhost" there. When [::1] is taken on that port, both move to
    // a new one. On Windows neither address can be shared (exclusive use).
    static std::expected<LoopbackListener, std::string> bind_loopback(std::uint16_t first_port = 0);

    std::expected<std::uint16_t, std::string> port() const;
    std::expected<void, std::string> set_non_blocking();

    // One accept attempt on each address of a non-blocking listener: a
    // connection, nothing waiting (no value), or the system's error.
    std::expected<std::optional<LoopbackConnection>, std::string> try_accept();

    // Whether [::1] is held too (false where the system has no IPv6 loopback).
    bool holds_ipv6() const { return ipv6_.native() != SocketHandle::NONE; }

private:
    LoopbackListener(SocketHandle ipv4, SocketHandle ipv6) : ipv4_(std::move(ipv4)), ipv6_(std::move(ipv6)) {}
    SocketHandle ipv4_;
    SocketHandle ipv6_;  // NONE without an IPv6 loopback
};
