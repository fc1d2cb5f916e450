/*
 * Starts one Xvfb server for the process on first call and keeps it until static destruction stops
 * it. The server is found on PATH, forked and exec'd with -displayfd, and the display number it
 * writes back on a pipe becomes DISPLAY. Any failure instead leaves a reason in the shared
 * PrivateXServer, whose display stays empty.
 */
#include "tests/support/PrivateXServer.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace ombrex::test
{
namespace
{
std::string findProgram (const std::string& name)
{
    const char* path = std::getenv ("PATH");
    std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size())
    {
        const auto end = folders.find (':', start);
        const auto folder = folders.substr (start, end == std::string::npos ? std::string::npos : end - start);
        // An empty entry, as in "a::b" or after a trailing colon, means the current folder, as the
        // shell reads it.
        const auto candidate = (folder.empty() ? std::string (".") : folder) + "/" + name;
        if (::access (candidate.c_str(), X_OK) == 0)
            return candidate;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return {};
}

class Server
{
public:
    Server()
    {
        const auto xvfb = findProgram ("Xvfb");
        if (xvfb.empty())
        {
            state.problem = "Xvfb is not installed (scripts/setup.sh installs it)";
            return;
        }

        int fds[2];
        if (::pipe (fds) != 0)
        {
            state.problem = "cannot make a pipe for Xvfb";
            return;
        }

        pid = ::fork();
        if (pid == 0)
        {
            ::close (fds[0]);
            // Xvfb is told this descriptor's number, which the child keeps open across exec, and
            // writes its display number on it.
            const auto fd = std::to_string (fds[1]);
            // Its chatter would end up in the test's output.
            const int quiet = ::open ("/dev/null", O_WRONLY);
            if (quiet >= 0)
                ::dup2 (quiet, STDERR_FILENO);
            ::execl (xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "2560x1600x24", "-nolisten", "tcp",
                     "-noreset", (char*) nullptr);
            ::_exit (127);
        }
        ::close (fds[1]);

        if (pid < 0)
        {
            ::close (fds[0]);
            state.problem = "cannot start Xvfb";
            return;
        }

        // Xvfb writes its display number once it accepts clients.
        std::string number;
        pollfd ready { fds[0], POLLIN, 0 };
        // Reads one character at a time until a newline, end of file (Xvfb exited) or 15 seconds
        // without a byte. The parent's write end is closed first so that end of file can come at
        // all.
        while (::poll (&ready, 1, 15000) > 0)
        {
            char c = 0;
            if (::read (fds[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        ::close (fds[0]);

        if (number.empty())
        {
            stop();
            state.problem = "Xvfb did not start";
            return;
        }

        state.display = ":" + number;
        ::setenv ("DISPLAY", state.display.c_str(), 1);
    }

    ~Server() { stop(); }

    PrivateXServer state;

private:
    void stop()
    {
        if (pid <= 0)
            return;
        ::kill (pid, SIGTERM);
        int status = 0;
        // The wait is retried while a signal interrupts it, so that the server is reaped and
        // leaves no zombie behind.
        while (::waitpid (pid, &status, 0) < 0 && errno == EINTR)
        {
        }
        pid = -1;
    }

    pid_t pid = -1;
};
} // namespace

const PrivateXServer& privateXServer()
{
    static Server server;
    return server.state;
}
} // namespace ombrex::test
