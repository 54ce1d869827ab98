#include "game_fake_services.h"

#include <thread>

GameFakeServices::GameFakeServices() {
    // Keep a connection for many requests, as content servers do (the library's default is 5).
    server_.http().set_keep_alive_max_count(1000);
    server_.http().Get(R"(/.*)", [this](const httplib::Request& request, httplib::Response& response) {
        std::pair<int, std::string> answer{404, "not found"};
        std::chrono::milliseconds hold;
        Fallback fallback;
        bool served = false;
        {
            std::lock_guard lock(mutex_);
            // A connection is told apart by the client's address and port.
            peers_.emplace(request.remote_addr, request.remote_port);
            hold = hold_;
            auto found = answers_.find(request.path);
            if (found != answers_.end()) {
                answer = found->second;
                served = true;
            }
            fallback = fallback_;
        }
        if (!served && fallback && fallback(request, response)) return;
        if (hold.count() > 0) std::this_thread::sleep_for(hold);
        response.status = answer.first;
        response.set_content(answer.second, "application/octet-stream");
    });
}

void GameFakeServices::serve(const std::string& path, std::string body, int status) {
    std::lock_guard lock(mutex_);
    answers_[path] = {status, std::move(body)};
}

void GameFakeServices::set_fallback(Fallback fallback) {
    std::lock_guard lock(mutex_);
    fallback_ = std::move(fallback);
}

void GameFakeServices::set_hold(std::chrono::milliseconds hold) {
    std::lock_guard lock(mutex_);
    hold_ = hold;
}

std::size_t GameFakeServices::connections() const {
    std::lock_guard lock(mutex_);
    return peers_.size();
}

std::vector<std::string> GameFakeServices::requested_paths() const {
    std::vector<std::string> paths;
    for (const auto& request : server_.requests()) paths.push_back(request.path);
    return paths;
}

LaunchTargets GameFakeServices::targets(const std::filesystem::path& game_dir) const {
    return LaunchTargets{game_dir, base() + FAKE_MANIFEST_PATH, base() + "/resources", base() + "/fabric/v2",
                         base() + "/modrinth/data/P7dR8mSH/versions/WC1KT7Yg/fabric-api-0.153.0%2B26.1.2.jar"};
}
