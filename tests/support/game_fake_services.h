#pragma once
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fake_server.h"
#include "game/game_worker.h"

// One fake on 127.0.0.1 standing in for every host the installer calls, each
// under its own path prefix: Mojang's metadata ("/meta") and file servers
// ("/data", "/libraries", "/resources"), Fabric's metadata ("/fabric/v2"), a
// Maven repository ("/maven") and Modrinth's file server ("/modrinth").
// Unknown paths answer 404; every request is recorded by the FakeServer.
class GameFakeServices {
public:
    GameFakeServices();

    // Serves body at path (the decoded request path), replacing an earlier answer.
    void serve(const std::string& path, std::string body, int status = 200);
    // Answers GET requests for paths that nothing was served at; a handler
    // that returns false leaves them at 404.
    using Fallback = std::function<bool(const httplib::Request&, httplib::Response&)>;
    void set_fallback(Fallback fallback);
    // Every answer waits this long before it is sent (for the benchmark).
    void set_hold(std::chrono::milliseconds hold);
    // Distinct client connections the fake has seen.
    std::size_t connections() const;

    // The decoded paths of the FakeServer's record, in order.
    std::vector<std::string> requested_paths() const;

    std::string base() const { return server_.base(); }
    FakeServer& server() { return server_; }

    // The installer's addresses on this fake.
    LaunchTargets targets(const std::filesystem::path& game_dir) const;

private:
    FakeServer server_;
    mutable std::mutex mutex_;
    std::map<std::string, std::pair<int, std::string>> answers_;
    std::chrono::milliseconds hold_{0};
    Fallback fallback_;
    std::set<std::pair<std::string, int>> peers_;
};

inline constexpr const char* FAKE_MANIFEST_PATH = "/meta/mc/game/version_manifest_v2.json";
inline constexpr const char* FAKE_FABRIC_API_PATH = "/modrinth/data/P7dR8mSH/versions/WC1KT7Yg/fabric-api-0.153.0+26.1.2.jar";
