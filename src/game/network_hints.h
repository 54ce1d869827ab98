#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/event_queue.h"
#include "net/failed_request.h"
#include "net/http_client.h"
#include "platform/local_date.h"

// Help for a run that a network failure ended: one German line that names the
// host (never an address's path, query or credentials) and what to try, sent
// as Log before the unchanged Error.

// What a run fetches, which decides the hints that fit it.
enum class NetworkRun {
    SignIn,        // Microsoft's, Xbox Live's and the Minecraft services' hosts
    Installation,  // the game's, the loader's and the mods' file hosts; complete files stay
};

// The line for the failed request whose text is the run's error, in this order:
// - no connection (name not found, refused, unreachable), only while no request
//   of the run has had an answer and only without a proxy, whose failure has a
//   hint of its own (proxy_choice.h);
// - a refused certificate: the computer's date when the local time lies outside
//   its validity, otherwise interception or an old root list;
// - in an installation only: 429 and 5xx (a busy server), 404 for a document
//   (moved or withdrawn);
// - a time-out or the stall limit (a slow line).
// Nothing for any other failure, nor for an error that no failed request gave.
std::optional<std::string> network_hint(std::string_view error, const std::vector<FailedRequest>& failed,
                                        NetworkRun run, const LocalDate& today);

// Sends the line for the run's error as Log, unless the run was asked to stop.
void explain_network_failure(const EventSender& sender, std::string_view error, const HttpClient& client,
                             NetworkRun run);
