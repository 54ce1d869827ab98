#pragma once
#include <cstddef>
#include <vector>

// The kernel's table of IPv4 TCP sockets (/proc/net/tcp; empty where there is
// none), so a test can see a connection's state instead of guessing it from time.
struct TcpSocket {
    int local_port = 0;
    int remote_port = 0;
    int state = 0;               // TCP_ESTABLISHED, TCP_LISTEN, ...
    std::size_t receive_queue = 0;  // on a listening socket: connections not yet accepted
};

inline constexpr int TCP_STATE_ESTABLISHED = 0x01;
inline constexpr int TCP_STATE_LISTEN = 0x0A;

std::vector<TcpSocket> tcp_sockets();
