#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <utility>

#include "core/event_queue.h"
#include "game/download_pool.h"
#include "game_fake_services.h"
#include "net/http_client.h"
#include "temp_dir.h"

// What a test of one install stage works with: a temporary folder, the fake
// services, one client, a run's pool (new for each call, as each run has its
// own) and an event channel. The pool goes before the client it uses.
class StageFixture : public testing::Test {
protected:
    DownloadPool& fresh_pool() { return pool_.emplace(client); }

    TempDir dir;
    std::filesystem::path libraries = dir.path() / "libraries";
    std::filesystem::path natives = dir.path() / "natives";
    GameFakeServices services;
    HttpClient client = std::move(*http_client(INSTALL_TIMEOUT));
    std::optional<DownloadPool> pool_;
    std::pair<EventSender, EventReceiver> channel = make_event_channel();
    EventSender& sender = channel.first;
    EventReceiver& receiver = channel.second;
};
