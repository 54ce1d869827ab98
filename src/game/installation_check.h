#pragma once
#include <cstddef>
#include <expected>
#include <stop_token>
#include <string>

#include "core/event_queue.h"
#include "game/launch_targets.h"
#include "net/http_client.h"

struct CheckOutcome {
    std::size_t files = 0;     // files the documents name
    std::size_t repaired = 0;  // of them, fetched again
};

// Checks every file of the installation (installation_plan.h) against the
// SHA-1 its document states, and fetches again each one that is missing or
// differs (one without a stated SHA-1 only when missing); a differing file
// stays as it is until its good copy replaces it, so a check that cannot fetch
// changes nothing. A natives JAR fetched again is unpacked again. Only those files are ever touched: the player's own
// mods and worlds are left alone. The files are hashed on the calling thread
// and one helper it joins. Sends Status for each step and Progress 0.05 to
// 0.8 while hashing (by bytes), up to 1.0 while fetching. A stop request ends
// it with RUN_STOPPED after at most one piece of a file per thread, or at once
// during transfers.
std::expected<CheckOutcome, std::string> check_installation(HttpClient& client, const LaunchTargets& targets,
                                                            const EventSender& sender, const std::stop_token& stop);

// The closing status line of a check.
std::string check_outcome_text(const CheckOutcome& outcome);
