#pragma once
#include <chrono>
#include <expected>
#include <string>

#include <nlohmann/json.hpp>

// What the device-authorization endpoint offers: the code to poll with, the
// code and link for the player, and the polling pace.
struct DeviceCodeOffer {
    std::string device_code;
    std::string user_code;
    std::string link;
    std::chrono::seconds interval;    // 5 when absent, at least 1
    std::chrono::seconds expires_in;  // 900 when absent
};

// Fails with "devicecode: {reason}" for an OAuth error answer and with
// "Antwort ohne device_code" when the code is missing.
std::expected<DeviceCodeOffer, std::string> read_device_code_offer(const nlohmann::json& answer);
