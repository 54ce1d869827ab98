#pragma once
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fake_server.h"
#include "game/launch_targets.h"
#include "net/http_types.h"

// One fake on 127.0.0.1 standing in for every host the installer calls, each
// under its own path prefix: Mojang's metadata ("/meta") and file servers
// ("/data", "/libraries", "/resources"), Fabric's metadata ("/fabric/v2"), a
// Maven repository ("/maven") and Modrinth's file server ("/modrinth").
// Unknown paths answer 404; every request is recorded by the FakeServer. It
// serves up to 96 connections at once, so a client's transfers never queue
// behind the fake's threads.
class GameFakeServices {
public:
    GameFakeServices();
    ~GameFakeServices();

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

    // Serves generated_body(size) at path, produced while it is sent, so even
    // a large body costs the fake no memory.
    void serve_generated(const std::string& path, std::size_t size);
    static std::string generated_body(std::size_t size);
    // The SHA-1 (hex) of generated_body(size), hashed piece by piece so a large
    // body is never held whole.
    static std::string generated_sha1(std::size_t size);

    // Requests for path wait unanswered until release() (or the fake's end);
    // a generated body is sent up to its middle and then waits.
    void stall(const std::string& path);
    void release();
    // The paths answered so far, each as often as it was answered. Unlike the
    // FakeServer's record, this never waits for stalled or abandoned requests.
    std::multiset<std::string> answered() const;
    // Waits until path has been answered (at most the hang guard); false when it has not.
    bool wait_answered(const std::string& path);

    // The decoded paths of the FakeServer's record, in order.
    std::vector<std::string> requested_paths() const;
    // The same in name order, for a run that asks for several at once.
    std::vector<std::string> requested_paths_by_name() const;

    std::string base() const { return server_.base(); }
    FakeServer& server() { return server_; }

    // The installer's addresses on this fake.
    LaunchTargets targets(const std::filesystem::path& game_dir) const;

private:
    void record_answered(const std::string& path);
    bool send_generated(const std::string& path, std::size_t middle, std::size_t offset, std::size_t length,
                        httplib::DataSink& sink);

    mutable std::mutex mutex_;
    std::map<std::string, std::pair<int, std::string>> answers_;
    std::chrono::milliseconds hold_{0};
    Fallback fallback_;
    std::set<std::pair<std::string, int>> peers_;
    std::map<std::string, std::size_t> generated_;
    std::set<std::string> stalled_;
    std::multiset<std::string> answered_;
    std::condition_variable changed_;
    // Last, so it stops and joins its threads before the state above goes:
    // a request the client gave up on may still be in its handler. A thread
    // for each connection the installer may open to one host (the client's
    // default), as httplib serves a kept-alive connection on one thread until
    // it closes.
    FakeServer server_{MAX_HOST_CONNECTIONS};
};

// The installer's addresses on a server holding the fake's paths at base.
LaunchTargets fake_service_targets(const std::string& base, const std::filesystem::path& game_dir);

inline constexpr const char* FAKE_MANIFEST_PATH = "/meta/mc/game/version_manifest_v2.json";
inline constexpr const char* FAKE_FABRIC_API_PATH = "/modrinth/data/P7dR8mSH/versions/WC1KT7Yg/fabric-api-0.153.0+26.1.2.jar";
