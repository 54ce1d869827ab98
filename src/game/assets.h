#pragma once
#include <expected>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "core/event_queue.h"
#include "net/http_client.h"

// Installs the asset index named by the version description (fetched again
// only when the stored one differs from "assetIndex"."sha1") and every object
// it lists, each checked against its hash, under "assets" in game_dir.
// Sends Progress 0.35 + 0.5 * i / n for every 40th object. Returns the index
// name ("legacy" when the description names none). The objects are fetched
// concurrently; the Progress for object i follows only once every object up to
// i is in place, so the events are those of fetching them in order.
std::expected<std::string, std::string> install_assets(HttpClient& client, const nlohmann::json& version,
                                                       const std::filesystem::path& game_dir,
                                                       const std::string& asset_base_url, const EventSender& sender);
