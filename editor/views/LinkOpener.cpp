#include "editor/views/LinkOpener.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
juce::String percentEncoded (const juce::String& value, const char* keep)
{
    static const char* const hex = "0123456789ABCDEF";
    juce::String out;
    for (const auto* p = value.toRawUTF8(); *p != 0; ++p)
    {
        const auto byte = static_cast<unsigned char> (*p);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9')
                                || byte == '-' || byte == '.' || byte == '_' || byte == '~';
        if (unreserved || (byte < 0x80 && std::strchr (keep, byte) != nullptr))
            out += static_cast<char> (byte);
        else
            out << '%' << hex[byte >> 4] << hex[byte & 0x0f];
    }
    return out;
}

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

class XdgLinkOpener final : public LinkOpener
{
public:
    bool open (const juce::String& address) override
    {
        const auto program = findOnPath ("xdg-open");
        if (program.empty() || address.isEmpty())
            return false;
        return spawnDetached (program, address.toStdString());
    }
};
} // namespace

LinkOpener& systemLinkOpener()
{
    static XdgLinkOpener opener;
    return opener;
}

juce::String mailtoLink (const juce::String& address, const juce::String& subject, const juce::String& body)
{
    return "mailto:" + percentEncoded (address, "@") + "?subject=" + percentEncoded (subject, "") + "&body="
           + percentEncoded (body, "");
}
