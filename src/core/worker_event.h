#pragma once
#include <string>
#include <variant>

#include "core/session.h"

// The one message type from sign-in and game runs to the window, which
// applies each in drain_events. Every run sends Finished last, on every path.
namespace event {
struct Status { std::string text; };
struct Log { std::string text; };
struct Progress { float value; };
struct DeviceCode { std::string link; std::string user_code; std::string message; };
struct AuthUrl { std::string url; };
struct SignedIn { Session session; };
struct GameStarted {};
struct Error { std::string text; };
struct Finished {};
}  // namespace event

using WorkerEvent = std::variant<event::Status, event::Log, event::Progress, event::DeviceCode, event::AuthUrl,
                                 event::SignedIn, event::GameStarted, event::Error, event::Finished>;
