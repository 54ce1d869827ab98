#pragma once
#include <expected>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "game/libraries.h"
class DownloadPool;

struct FabricSetup {
    nlohmann::json profile;  // the loader profile, read again for its JVM arguments
    std::string main_class;
};

// The loader profile's address below the Fabric metadata base ("…/v2").
std::string fabric_profile_url(const std::string& fabric_meta_url);

// Fetches the loader profile, installs its libraries (fabric_library_files,
// installation_recipe.h) into the same folders as the game's, merges them into classpath and chooses the main class. A
// library file that could not be created is told to creation_failed first.
std::expected<FabricSetup, std::string> install_fabric(DownloadPool& pool, const std::string& fabric_meta_url,
                                                       const std::filesystem::path& libraries_dir,
                                                       const std::filesystem::path& natives_dir,
                                                       const nlohmann::json& version, ClasspathList& classpath,
                                                       const CreationFailed& creation_failed = nullptr);

// Appends each Fabric path not already on the list; paths compare by their
// components, with "/" and "\\" as the same separator.
void merge_classpath(ClasspathList& classpath, const ClasspathList& fabric);

// The profile's "mainClass", else the version description's, else "keine mainClass gefunden".
std::expected<std::string, std::string> choose_main_class(const nlohmann::json& profile, const nlohmann::json& version);

// Whether the stages go on to the Fabric API: the Fabric stage ends the run
// when neither document names a main class.
bool fabric_api_follows(const nlohmann::json& profile, const nlohmann::json& version);
