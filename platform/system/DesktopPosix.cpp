#include "platform/system/Desktop.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vl::system
{
namespace
{
/** The program's full path from PATH, found before forking (the child may only call what is
    safe between fork and exec); empty when it is not there. */
std::string findOnPath (const char* program)
{
    const char* path = std::getenv ("PATH");
    const std::string directories = path != nullptr && *path != 0 ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= directories.size())
    {
        const auto end = std::min (directories.find (':', start), directories.size());
        const auto directory = directories.substr (start, end - start);
        if (! directory.empty())
        {
            const auto candidate = directory + "/" + program;
            if (::access (candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        start = end + 1;
    }
    return {};
}

/** Starts `program address` as a grandchild: the child forks it and exits at once, so the
    host reaps the child right away and the opener (which may run as long as the browser it
    starts) belongs to init. The grandchild starts in a session of its own with the default
    signal handling, and none of the host's open files beyond the standard three. */
bool spawnDetached (const std::string& program, const std::string& argument)
{
    std::vector<char*> argv { const_cast<char*> (program.c_str()), const_cast<char*> (argument.c_str()), nullptr };
    const long openMax = ::sysconf (_SC_OPEN_MAX);
    const int lastFd = openMax > 0 && openMax < 65536 ? static_cast<int> (openMax) - 1 : 65535;

    const pid_t child = ::fork();
    if (child < 0)
        return false;

    if (child == 0)
    {
        ::setsid();
        if (::fork() == 0)
        {
            sigset_t none;
            ::sigemptyset (&none);
            ::sigprocmask (SIG_SETMASK, &none, nullptr);
            for (int s = 1; s < NSIG; ++s)
                ::signal (s, SIG_DFL);
            if (::close_range (3, ~0u, 0) != 0)
                for (int fd = 3; fd <= lastFd; ++fd)
                    ::close (fd);
            ::execve (argv[0], argv.data(), environ);
        }
        ::_exit (0);
    }

    int status = 0;
    while (::waitpid (child, &status, 0) < 0 && errno == EINTR)
        ;
    return true;
}
} // namespace

bool openAddress (const juce::String& address)
{
    const auto program = findOnPath ("xdg-open");
    if (program.empty() || address.isEmpty())
        return false;
    return spawnDetached (program, address.toStdString());
}

juce::String userLocaleName()
{
    for (const auto* variable : { "LC_ALL", "LC_MESSAGES", "LANG" })
        if (const auto* value = std::getenv (variable); value != nullptr && *value != 0)
            return juce::String::fromUTF8 (value);

    return {};
}
} // namespace vl::system
