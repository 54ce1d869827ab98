#pragma once
#include <string>
#include <variant>

#include "core/session.h"

// The one message type from sign-in and game runs to the window. The variant
// order is part of the protocol: Status, Log, Progress, DeviceCode, AuthUrl,
// SignedIn, GameStarted, Error, Finished.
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
