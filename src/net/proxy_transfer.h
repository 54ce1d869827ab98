#pragma once
#include <curl/curl.h>

#include <string>

#include "net/proxy_choice.h"

// A run's proxy choice on libcurl's handles.

// Hands a transfer to the address its route's proxy; a route without one
// leaves libcurl to the proxy variables, which then name none for it. False
// when libcurl refuses the setting.
bool route_through_proxy(CURL* easy, ProxyChoice& proxies, const std::string& url);

// After a failed transfer: tells the choice when the proxy caused it (its
// name not found, not reached, or the tunnel refused).
void note_proxy_failure(CURL* easy, CURLcode code, ProxyChoice& proxies);
