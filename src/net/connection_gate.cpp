#include "net/connection_gate.h"

#include <curl/curl.h>

#include <memory>

void ConnectionGate::learn(const std::string& origin, bool multiplexes) {
    if (multiplexes) {
        multiplexing_.insert(origin);
    } else {
        multiplexing_.erase(origin);
    }
}

bool ConnectionGate::must_wait(const std::string& origin) const {
    return multiplexing_.contains(origin) && opening_.contains(origin);
}

bool ConnectionGate::may_open(const void* transfer, const std::string& origin) {
    if (!multiplexing_.contains(origin)) return true;
    // A transfer opening the connection may try again (another address, a retry).
    const auto [opener, fresh] = opening_.try_emplace(origin, transfer);
    if (fresh || opener->second == transfer) {
        refused_.erase(transfer);
        return true;
    }
    refused_[transfer] = origin;
    return false;
}

void ConnectionGate::settled(const void* transfer) {
    std::erase_if(opening_, [transfer](const auto& entry) { return entry.second == transfer; });
}

std::optional<std::string> ConnectionGate::forget(const void* transfer) {
    settled(transfer);
    const auto found = refused_.find(transfer);
    if (found == refused_.end()) return std::nullopt;
    std::string origin = std::move(found->second);
    refused_.erase(found);
    return origin;
}

std::string connection_origin(const char* url) {
    struct UrlDeleter {
        void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
    };
    struct TextDeleter {
        void operator()(char* text) const { curl_free(text); }
    };
    using Text = std::unique_ptr<char, TextDeleter>;
    const std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url, 0) != CURLUE_OK) return {};
    const auto part = [&](CURLUPart which, unsigned int flags) {
        char* text = nullptr;
        curl_url_get(parsed.get(), which, &text, flags);
        return Text(text);
    };
    const Text scheme = part(CURLUPART_SCHEME, 0);
    const Text host = part(CURLUPART_HOST, 0);
    const Text port = part(CURLUPART_PORT, CURLU_DEFAULT_PORT);
    if (!scheme || !host || !port) return {};
    return std::string(scheme.get()) + "://" + host.get() + ":" + port.get();
}
