#include "raw_curl.h"

#include <chrono>

#include "hang_guard.h"

namespace {

size_t drop_body(char*, size_t size, size_t count, void*) { return size * count; }

}  // namespace

RawEasy raw_get(const std::string& url, const std::filesystem::path& ca_file) {
    RawEasy easy(curl_easy_init());
    curl_easy_setopt(easy.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, drop_body);
    curl_easy_setopt(easy.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy.get(), CURLOPT_PIPEWAIT, 1L);
    curl_easy_setopt(easy.get(), CURLOPT_TIMEOUT, static_cast<long>(HANG_GUARD.count()));
    if (!ca_file.empty()) curl_easy_setopt(easy.get(), CURLOPT_CAINFO, ca_file.string().c_str());
    return easy;
}

long local_port(CURL* easy) {
    long port = 0;
    curl_easy_getinfo(easy, CURLINFO_LOCAL_PORT, &port);
    return port;
}

long header_bytes(CURL* easy) {
    long bytes = 0;
    curl_easy_getinfo(easy, CURLINFO_HEADER_SIZE, &bytes);
    return bytes;
}

size_t pause_at_first_byte(char*, size_t size, size_t count, void* paused) {
    bool& flag = *static_cast<bool*>(paused);
    if (flag) return size * count;
    flag = true;
    return CURL_WRITEFUNC_PAUSE;
}

RawMulti::RawMulti() : multi_(curl_multi_init()) {}

RawMulti::~RawMulti() {
    for (CURL* easy : running_) curl_multi_remove_handle(multi_, easy);
    curl_multi_cleanup(multi_);
}

CURL* RawMulti::add(RawEasy easy) {
    CURL* handle = easy.get();
    owned_.push_back(std::move(easy));
    start(handle);
    return handle;
}

void RawMulti::start(CURL* easy) {
    ended_.erase(easy);
    if (curl_multi_add_handle(multi_, easy) == CURLM_OK) running_.insert(easy);
}

void RawMulti::remove(CURL* easy) {
    if (running_.erase(easy) != 0) curl_multi_remove_handle(multi_, easy);
}

bool RawMulti::run_until(const std::function<bool()>& done) {
    const auto give_up = std::chrono::steady_clock::now() + HANG_GUARD;
    while (!done()) {
        if (std::chrono::steady_clock::now() > give_up) return false;
        int still_running = 0;
        curl_multi_perform(multi_, &still_running);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
            if (message->msg != CURLMSG_DONE) continue;
            ended_[message->easy_handle] = message->data.result;
            remove(message->easy_handle);
        }
        if (!done()) curl_multi_poll(multi_, nullptr, 0, 100, nullptr);
    }
    return true;
}

std::optional<CURLcode> RawMulti::run(CURL* easy) {
    if (!run_until([&] { return ended_.contains(easy); })) return std::nullopt;
    return ended_.at(easy);
}

std::optional<CURLcode> RawMulti::result(CURL* easy) const {
    const auto found = ended_.find(easy);
    if (found == ended_.end()) return std::nullopt;
    return found->second;
}
