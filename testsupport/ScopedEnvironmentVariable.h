#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace TestSupport
{
    // Sets one environment variable of this process while it lives, then puts back
    // what was there (or unsets it).
    class ScopedEnvironmentVariable
    {
    public:
        ScopedEnvironmentVariable (const char* variableName, const char* value) : name (variableName)
        {
            if (const auto* old = std::getenv (name.c_str()))
                previous = old;

            ::setenv (name.c_str(), value, 1);
        }

        ~ScopedEnvironmentVariable()
        {
            if (previous.has_value())
                ::setenv (name.c_str(), previous->c_str(), 1);
            else
                ::unsetenv (name.c_str());
        }

        ScopedEnvironmentVariable (const ScopedEnvironmentVariable&) = delete;
        ScopedEnvironmentVariable& operator= (const ScopedEnvironmentVariable&) = delete;

    private:
        const std::string name;
        std::optional<std::string> previous;
    };
}
