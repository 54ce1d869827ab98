#pragma once

enum class SignInMode { Browser = 0, DeviceCode = 1, Refresh = 2 };
