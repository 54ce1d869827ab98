#pragma once
#include <filesystem>

// Where each part of an installation lies in the game folder. Every stage,
// the installation check and the command line take their folders from here.
struct GameFolders {
    std::filesystem::path libraries;      // "libraries"
    std::filesystem::path version;        // "versions/{version}"
    std::filesystem::path natives;        // "natives" in the version folder
    std::filesystem::path client_jar;     // "{version}.jar" in the version folder
    std::filesystem::path assets;         // "assets", the game's assets folder
    std::filesystem::path asset_indexes;  // "assets/indexes"
    std::filesystem::path asset_objects;  // "assets/objects"
    std::filesystem::path mods;           // "mods"
};

GameFolders game_folders(const std::filesystem::path& game_dir);
