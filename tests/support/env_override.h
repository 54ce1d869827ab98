#pragma once
#include <cstdlib>
#include <optional>
#include <string>

// Sets or clears an environment variable for the life of the object.
class EnvOverride {
public:
    EnvOverride(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        set(name, value);
    }
    ~EnvOverride() { set(name_, old_ ? old_->c_str() : nullptr); }
    EnvOverride(const EnvOverride&) = delete;
    EnvOverride& operator=(const EnvOverride&) = delete;

private:
    static void set(const char* name, const char* value) {
#ifdef _WIN32
        // An empty value removes the variable, from the C runtime's copy and the process's.
        _putenv_s(name, value ? value : "");
#else
        if (value) setenv(name, value, 1);
        else unsetenv(name);
#endif
    }

    const char* name_;
    std::optional<std::string> old_;
};
