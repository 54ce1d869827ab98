#include "auth/signin_run.h"

#include <utility>

#include "auth/browser_signin.h"
#include "auth/device_code_signin.h"
#include "auth/refresh_signin.h"

std::expected<Session, std::string> run_sign_in(HttpClient& client, SignInMode mode, const EventSender& sender,
                                                const SignInEndpoints& endpoints) {
    switch (mode) {
        case SignInMode::Browser: return browser_signin(client, sender, endpoints, steady_poll_clock(client.stop()));
        case SignInMode::DeviceCode:
            return device_code_signin(client, sender, endpoints, steady_poll_clock(client.stop()));
        case SignInMode::Refresh: return refresh_signin(client, sender, endpoints);
    }
    std::unreachable();
}
