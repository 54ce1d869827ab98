#include "platform/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <thread>

namespace {

namespace fs = std::filesystem;

std::optional<sockaddr_un> socket_address(const fs::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.native().size() >= sizeof address.sun_path) return std::nullopt;
    std::memcpy(address.sun_path, path.c_str(), path.native().size() + 1);
    return address;
}

// One byte to the running launcher; nothing more is said.
void ask_to_come_to_front(const fs::path& path) {
    const auto address = socket_address(path);
    if (!address) return;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0) {
        const char ask = 'f';
        [[maybe_unused]] const auto sent = write(fd, &ask, 1);
    }
    close(fd);
}

}  // namespace

struct InstanceClaim::Held {
    int lock_fd = -1;
    int listen_fd = -1;
    fs::path socket_path;
    std::thread listener;

    ~Held() {
        if (listen_fd >= 0) {
            // Wakes the accept, which then fails and ends the listener.
            shutdown(listen_fd, SHUT_RDWR);
            if (listener.joinable()) listener.join();
            close(listen_fd);
            unlink(socket_path.c_str());
        }
        if (lock_fd >= 0) close(lock_fd);
    }
};

InstanceClaim::InstanceClaim(const std::string&, std::function<void()> come_to_front) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime == '\0') return;
    const fs::path dir(runtime);
    auto held = std::make_unique<Held>();
    held->socket_path = dir / "korvaneclient.socket";
    held->lock_fd = open((dir / "korvaneclient.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (held->lock_fd < 0) return;
    if (flock(held->lock_fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK) return;
        running_elsewhere_ = true;
        ask_to_come_to_front(held->socket_path);
        return;
    }
    // The claim is ours, so a socket left by a launcher that died is stale.
    unlink(held->socket_path.c_str());
    const auto address = socket_address(held->socket_path);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (address && fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0 &&
        listen(fd, 4) == 0) {
        held->listen_fd = fd;
        held->listener = std::thread([fd, come_to_front = std::move(come_to_front)] {
            for (;;) {
                const int connection = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
                if (connection < 0) {
                    if (errno == EINTR) continue;
                    return;
                }
                char ask = 0;
                if (read(connection, &ask, 1) == 1) come_to_front();
                close(connection);
            }
        });
    } else if (fd >= 0) {
        close(fd);
    }
    held_ = std::move(held);
}

InstanceClaim::~InstanceClaim() = default;
