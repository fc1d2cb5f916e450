#pragma once

// The tests set and clear environment variables with the POSIX calls; the Windows C library
// names them otherwise. Included ahead of every test source of the Windows build.
#include <cstdlib>

inline int setenv (const char* name, const char* value, int overwrite)
{
    if (overwrite == 0 && std::getenv (name) != nullptr)
        return 0;

    return _putenv_s (name, value);
}

inline int unsetenv (const char* name) { return _putenv_s (name, ""); }
