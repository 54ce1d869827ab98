#pragma once
#include <functional>

// The window's two calls on the credential store's refresh-token entry. Each
// blocks until the store answers: the read runs once on the window thread at
// creation, the delete on sign-out runs on a worker thread. Real ones come
// from default_token_store(); tests pass their own.
struct TokenStore {
    std::function<bool()> has_refresh_token;
    std::function<void()> delete_refresh_token;
};

TokenStore default_token_store();
