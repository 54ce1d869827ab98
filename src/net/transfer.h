#pragma once
#include <curl/curl.h>

#include <cstddef>
#include <memory>
#include <string>
#include <variant>

#include "net/body_file.h"
#include "net/connection_gate.h"
#include "net/resend_rule.h"

class HttpEngine;

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using SlistPtr = std::unique_ptr<curl_slist, SlistDeleter>;

// One request on its own easy handle, made and set up by the engine
// (HttpEngine::transfer_for). Every request gets a fresh handle, since
// libcurl counts its own resends on the handle across all its requests
// (RESENDS_ARE_COUNTED_PER_HANDLE_ACROSS_REQUESTS in curl_facts.h).
struct Transfer {
    std::unique_ptr<CURL, CurlDeleter> easy;
    char error[CURL_ERROR_SIZE] = {};
    HttpEngine* engine = nullptr;  // the one running it, asked by its callbacks
    bool gated = false;            // held back by the engine's connection gate where it must wait
    TransferNumber number = 0;     // how the gate knows it
    const void* owner = nullptr;
    std::size_t id = 0;
    std::string url;     // as asked for
    std::string origin;  // of the URL asked for, see connection_origin
    bool connection_only = false;  // ends before its request goes: it only sets up its connection
    Resends resends = Resends::for_get();
    // A document's body is kept in memory; a file's is streamed into the file,
    // and only when the answer is a 2xx.
    std::variant<std::string, BodyFile> body;
    std::string post_body;  // libcurl reads it from here while the transfer runs
    SlistPtr headers;

    long status() const;
    // The origin of the address the transfer is at now, after any redirect.
    std::string current_origin() const;
    // libcurl's words, or RUN_STOPPED when the run's stop request ended it.
    std::string failure_text(CURLcode code) const;
    // Whether the transfer, ended with `code`, goes again (resend_rule.h); when
    // it does, its handle is ready to be added to the multi handle again.
    bool prepare_resend(CURLcode code);
};
