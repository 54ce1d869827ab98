#pragma once
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include <nlohmann/json.hpp>

#include "core/redraw.h"
#include "core/update_slot.h"

// Asks the update feed once whether another launcher version is published.
// Blocking: run it on a thread of its own. The feed is KORVANE_UPDATE_FEED when
// that is set to valid UTF-8 (used as it is, even empty), else the built-in
// feed address. A version other than the launcher's own goes into the slot,
// followed by one redraw request; every failure ends the check silently, and
// so does a stop request, which also ends the request in flight.
void check_for_update(std::shared_ptr<UpdateSlot> slot, RedrawHandle redraw, std::stop_token stop = {});

// The feed's "launcher"."version" when it is a text other than this launcher's
// own version, at most 32 characters of ASCII letters, digits, ".", "+" and
// "-"; any other text is no update.
std::optional<std::string> offered_update(const nlohmann::json& feed);
