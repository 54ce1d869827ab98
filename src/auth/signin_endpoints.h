#pragma once
#include <string>

// Every address a sign-in run calls, gathered so that the flows can be pointed
// at other servers (tests pass local fakes).

struct ChainEndpoints {
    std::string user_authenticate;  // Xbox Live user authentication
    std::string xsts_authorize;
    std::string minecraft_login;
    std::string minecraft_profile;
};

struct SignInEndpoints {
    std::string device_code;
    std::string token;
    std::string authorize;
    ChainEndpoints chain;
};

// The real services, through service_url().
ChainEndpoints chain_endpoints();

// The Microsoft endpoints by the configuration as it is now, and the chain's.
SignInEndpoints signin_endpoints();
