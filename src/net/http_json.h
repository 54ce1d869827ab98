#pragma once
#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "net/http_client.h"
#include "net/url_encoding.h"

// JSON and form requests on the HTTP client, and the reader that every server
// document goes through.

// POST as application/x-www-form-urlencoded; the body is parsed as JSON whatever
// the status (callers read OAuth errors from it).
std::expected<nlohmann::json, std::string> post_form(HttpClient& client, const std::string& url,
                                                     const FormFields& fields);

// Given a refused answer (status outside 200..299) before its failure returns.
using RefusalReader = std::function<void(const HttpResponse&)>;

// POST a compact JSON body with Accept: application/json. A status outside
// 200..299 fails with "{url} -> HTTP {status}"; only on_refusal, when given,
// sees that answer's body.
std::expected<nlohmann::json, std::string> post_json(HttpClient& client, const std::string& url,
                                                     const nlohmann::json& body,
                                                     const RefusalReader& on_refusal = nullptr);

// GET with no extra headers; status check and texts as post_json.
std::expected<nlohmann::json, std::string> get_json(HttpClient& client, const std::string& url);

// The document of an answer to a request for url, read as get_json reads it:
// the request's failure, "{url} -> HTTP {status}" outside 200..299 (on_refusal,
// when given, sees that answer first), or the JSON reader's text.
std::expected<nlohmann::json, std::string> json_answer(const std::string& url,
                                                       std::expected<HttpResponse, std::string> response,
                                                       const RefusalReader& on_refusal = nullptr);

// "{url} -> HTTP {status}": a document's answer outside 200..299.
std::string refused_answer_text(const std::string& url, long status);

// The reason inside an OAuth error answer: "error_description", else "error",
// else "unbekannter Fehler".
std::string oauth_error_text(const nlohmann::json& answer);

// Parses a whole body as one JSON document (white space may surround it); the
// failure is the JSON reader's own text.
std::expected<nlohmann::json, std::string> parse_json(std::string_view text);
