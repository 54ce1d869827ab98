#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "event_record.h"
#include "fixtures_game.h"
#include "folder_files.h"
#include "game/install_game.h"
#include "game_fake_services.h"
#include "temp_dir.h"

// The events of a cold install of the fixture from the plain-HTTP fake: what
// an install over HTTPS from the test site must show too. `files`, when given,
// gets the installed files. Inline, as only tests that link the game module
// include it.
inline std::vector<std::string> plain_install_events(const GameFixtureOptions& options,
                                                     std::map<std::filesystem::path, std::string>* files = nullptr) {
    GameFakeServices services;
    build_game_fixture(services.base(), options).publish(services);
    TempDir folder;
    auto client = http_client(INSTALL_TIMEOUT);
    auto [sender, receiver] = make_event_channel();
    EXPECT_TRUE(install_game(*client, services.targets(folder.path() / ".minecraft"), sender).has_value());
    if (files != nullptr) *files = folder_files(folder.path());
    return describe_all(drain_all(receiver));
}
