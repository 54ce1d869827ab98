#pragma once

// How a sign-in run gets its Microsoft token: in the browser, with a device
// code, or silently from the stored refresh token.
enum class SignInMode { Browser = 0, DeviceCode = 1, Refresh = 2 };
