#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace ombrex::test
{
/** Sets an environment variable for a scope (unsets it for a null value) and puts back what
    it was, set or unset, when the scope ends. */
class ScopedEnvironmentVariable
{
public:
    ScopedEnvironmentVariable (const char* nameIn, const char* value) : name (nameIn)
    {
        if (const auto* old = std::getenv (nameIn))
            previous = old;

        if (value != nullptr)
            ::setenv (nameIn, value, 1);
        else
            ::unsetenv (nameIn);
    }

    ~ScopedEnvironmentVariable()
    {
        if (previous)
            ::setenv (name.c_str(), previous->c_str(), 1);
        else
            ::unsetenv (name.c_str());
    }

    ScopedEnvironmentVariable (const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator= (const ScopedEnvironmentVariable&) = delete;

private:
    std::string name;
    std::optional<std::string> previous;
};
} // namespace ombrex::test
