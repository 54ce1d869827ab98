#pragma once
#include <string>
#include <vector>

#include "auth/signin_endpoints.h"
#include "core/event_queue.h"
#include "event_record.h"
#include "fake_poll_clock.h"
#include "fake_server.h"
#include "net/http_client.h"
#include "refresh_token_rotation.h"

// Every sign-in service on one fake server: the Microsoft endpoints at
// /devicecode, /token and /authorize, the chain at its real paths.
SignInEndpoints fake_endpoints(const FakeServer& server);

// One canned answer of a fake service.
struct FakeAnswer {
    int status = 200;
    std::string body;
};

// The chain's four answers; the defaults make a successful chain whose
// Minecraft token is "mc-token" and whose player is "Steve" with id "uuid-1".
struct ChainAnswers {
    FakeAnswer xbox{200, R"({"Token":"xbl-token","DisplayClaims":{"xui":[{"uhs":"uhs-1"}]}})"};
    FakeAnswer xsts{200, R"({"Token":"xsts-token","DisplayClaims":{"xui":[{"uhs":"uhs-1"}]}})"};
    FakeAnswer login{200, R"({"access_token":"mc-token","token_type":"Bearer"})"};
    FakeAnswer profile{200, R"({"id":"uuid-1","name":"Steve"})"};
};

void serve_chain(FakeServer& server, const ChainAnswers& answers = {});

// Answers POST `path` with the given answers in turn, the last one repeated.
void serve_in_turn(FakeServer& server, const std::string& path, std::vector<FakeAnswer> answers);

// Answers refresh grants at POST `path` as a strict authorization server
// does: a good token gets "ms-access" and the next refresh token, a spent or
// unknown one an "invalid_grant" error.
void serve_rotating_refresh(FakeServer& server, const std::string& path, RefreshTokenRotation& tokens);

// The body of the first recorded request to `path` ("" when there was none).
std::string first_body(const FakeServer& server, const std::string& path);

HttpClient signin_client();

std::vector<std::string> status_texts(const std::vector<WorkerEvent>& events);

inline const Session STEVE{"uuid-1", "Steve", "mc-token"};
