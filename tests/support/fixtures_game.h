#pragma once
#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game_fake_services.h"

// The documents and files of a small but complete Minecraft 26.1 + Fabric
// installation, built by code, with addresses on a GameFakeServices. The
// documents state the SHA-1 of the client JAR, the asset index, every Mojang
// library and the Fabric loader; an asset object's hash is its SHA-1.
struct GameFixtureOptions {
    std::size_t asset_objects = 6;     // the index also names one hash twice
    std::size_t bulk_libraries = 0;    // plain libraries beyond the standard set
    std::string loader_jar;            // the Fabric loader JAR (holds the fake game for launch tests)
    std::string main_class = "KorvaneFakeGame";
    std::vector<std::string> extra_game_arguments;
    // When not 0, the client JAR is GameFakeServices::generated_body of this
    // size, produced by the fake as it is sent.
    std::size_t generated_client_size = 0;
    // When not 0, asset objects and bulk libraries are padded to sizes that
    // vary around these means (as a real index mixes small texts and large sounds).
    std::size_t asset_object_mean_size = 0;
    std::size_t bulk_library_mean_size = 0;
};

struct GameFixture {
    nlohmann::json manifest;
    nlohmann::json version;
    nlohmann::json asset_index;
    nlohmann::json fabric_profile;
    std::map<std::string, std::string> files;  // fake path -> bytes, for every library, object and JAR
    std::size_t generated_client_size = 0;     // the client JAR when it is generated instead

    // Serves every document and file on the fake.
    void publish(GameFakeServices& services) const;
    // Writes every document and file under root, each at its path, for a file server.
    void write_to(const std::filesystem::path& root) const;
};

GameFixture build_game_fixture(const std::string& base, const GameFixtureOptions& options = {});

// A fixture whose Fabric loader JAR holds the fake game of fixtures_java.h,
// started with these extra game arguments (its exit code, log lines, sleep).
GameFixture fake_game_fixture(const std::string& base, std::vector<std::string> game_arguments);

// The events of a whole run of the fixture from the Java check to the logged
// command line: what comes before GameStarted or the game's early exit.
std::vector<std::string> events_until_game_start(const std::string& log_file, std::size_t jvm_arguments,
                                                 std::size_t game_arguments);

// Fake paths of a few fixture entries that tests look at.
inline constexpr const char* FIXTURE_VERSION_PATH = "/meta/v1/packages/26.1.json";
inline constexpr const char* FIXTURE_ASSET_INDEX_PATH = "/meta/v1/packages/asset-index-29.json";
inline constexpr const char* FIXTURE_CLIENT_PATH = "/data/client.jar";
inline constexpr const char* FIXTURE_PROFILE_PATH = "/fabric/v2/versions/loader/26.1/0.19.3/profile/json";
inline constexpr const char* FIXTURE_NATIVE_FILE = "liblwjgl.so";

// The member names of the Linux natives JAR: one native two folders deep, a
// folder entry and META-INF members that must not be extracted.
std::vector<std::string> fixture_native_members();
