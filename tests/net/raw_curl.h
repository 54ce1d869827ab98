#pragma once
#include <curl/curl.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

// libcurl driven directly, without the engine: for the tests of what the
// engine relies on in libcurl.
struct RawEasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
using RawEasy = std::unique_ptr<CURL, RawEasyDeleter>;

// A GET of the URL as the engine makes one (PIPEWAIT), that drops the body,
// trusts the CA file (none for plain HTTP) and gives up after the hang guard.
RawEasy raw_get(const std::string& url, const std::filesystem::path& ca_file = {});
long local_port(CURL* easy);
long header_bytes(CURL* easy);

// Writes the body nowhere, except that the first call pauses the transfer
// and sets the flag given as CURLOPT_WRITEDATA.
size_t pause_at_first_byte(char* data, size_t size, size_t count, void* paused);

// A multi handle whose transfers are driven together, and which owns them; an
// ended transfer is taken off it at once, so it may be started again.
class RawMulti {
public:
    RawMulti();
    ~RawMulti();
    RawMulti(const RawMulti&) = delete;
    RawMulti& operator=(const RawMulti&) = delete;

    CURLM* get() const { return multi_; }
    // Starts the transfer; the handle lives as long as the multi handle.
    CURL* add(RawEasy easy);
    void start(CURL* easy);
    void remove(CURL* easy);
    // Drives the transfers until `done` holds or the hang guard runs out; whether it holds.
    bool run_until(const std::function<bool()>& done);
    // Drives them until the transfer has ended: its result, or nothing when the hang guard ran out.
    std::optional<CURLcode> run(CURL* easy);
    // The result of a transfer that has ended since it was last added.
    std::optional<CURLcode> result(CURL* easy) const;

private:
    std::vector<RawEasy> owned_;  // destroyed after the multi handle's destructor has taken them off
    CURLM* multi_;
    std::set<CURL*> running_;
    std::map<CURL*, CURLcode> ended_;
};
