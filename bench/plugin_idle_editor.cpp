// What an idle open editor costs the host: the built plug-in's editor at 1200 x 554 in
// ombrex-host's window (under xvfb-run without a display), with the host's loop and with our
// own message thread, nothing moving. Prints each thread's wake-ups a second (its context
// switches) and share of one core over five seconds, and the process's.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
struct ThreadFigures
{
    std::string name;
    long switches = 0;
    long ticks = 0;
};

long field (const std::string& status, const char* key)
{
    const auto at = status.find (key);
    return at == std::string::npos ? 0 : std::atol (status.c_str() + at + std::char_traits<char>::length (key));
}

/** Every thread of a process, by its id. */
std::map<std::string, ThreadFigures> threadsOf (pid_t pid)
{
    std::map<std::string, ThreadFigures> threads;
    const auto tasks = "/proc/" + std::to_string (pid) + "/task";
    if (auto* folder = opendir (tasks.c_str()))
    {
        while (auto* entry = readdir (folder))
        {
            if (entry->d_name[0] == '.')
                continue;
            const auto path = tasks + "/" + entry->d_name;
            ThreadFigures figures;
            std::getline (std::ifstream (path + "/comm"), figures.name);
            std::stringstream status;
            status << std::ifstream (path + "/status").rdbuf();
            figures.switches = field (status.str(), "voluntary_ctxt_switches:")
                               + field (status.str(), "nonvoluntary_ctxt_switches:");
            // Fields 14 and 15 of stat, after the name in parentheses: user and system time.
            std::string stat;
            std::getline (std::ifstream (path + "/stat"), stat);
            std::istringstream fields (stat.substr (stat.rfind (')') + 2));
            std::string value;
            for (int i = 3; i <= 15 && fields >> value; ++i)
                if (i >= 14)
                    figures.ticks += std::atol (value.c_str());
            threads[entry->d_name] = figures;
        }
        closedir (folder);
    }
    return threads;
}

/** The newest process whose command line holds `part`, or 0. */
pid_t findProcess (const std::string& part)
{
    pid_t found = 0;
    if (auto* folder = opendir ("/proc"))
    {
        while (auto* entry = readdir (folder))
        {
            const auto pid = (pid_t) std::atol (entry->d_name);
            std::stringstream line;
            line << std::ifstream (std::string ("/proc/") + entry->d_name + "/cmdline").rdbuf();
            if (pid > found && line.str().rfind (part, 0) == 0)
                found = pid;
        }
        closedir (folder);
    }
    return found;
}

bool measure (const char* hostLoop)
{
    const std::string host = OMBREX_HOST_PATH;
    std::string command = "'" + host + "' gui '" OMBREX_PLUGIN_PATH "' --size 1200x554 --seconds 9 --host-loop " + hostLoop
                          + " > /dev/null";
    if (std::getenv ("DISPLAY") == nullptr)
        command = "xvfb-run -a -s '-screen 0 2560x1600x24' " + command;

    const char* argv[] = { "sh", "-c", command.c_str(), nullptr };
    pid_t shell = 0;
    if (posix_spawn (&shell, "/bin/sh", nullptr, nullptr, const_cast<char**> (argv), environ) != 0)
        return false;

    // The editor is open and has settled by then.
    std::this_thread::sleep_for (std::chrono::seconds (3));
    const auto pid = findProcess (host);
    constexpr double seconds = 5.0;
    const auto before = threadsOf (pid);
    std::this_thread::sleep_for (std::chrono::duration<double> (seconds));
    const auto after = threadsOf (pid);
    const double tick = (double) sysconf (_SC_CLK_TCK);

    std::printf ("%s loop (%s), editor 1200 x 554, idle:\n", hostLoop == std::string ("yes") ? "host's" : "own",
                 hostLoop == std::string ("yes") ? "the host offers timers and descriptors" : "our message thread");
    ThreadFigures total { "process" };
    for (const auto& [id, now] : after)
    {
        const auto then = before.find (id);
        if (then == before.end())
            continue;
        const auto switches = now.switches - then->second.switches;
        const auto ticks = now.ticks - then->second.ticks;
        total.switches += switches;
        total.ticks += ticks;
        std::printf ("  %-18s %8.1f wake-ups/s %6.2f %% of a core\n", now.name.c_str(), (double) switches / seconds,
                     100.0 * (double) ticks / tick / seconds);
    }
    std::printf ("  %-18s %8.1f wake-ups/s %6.2f %% of a core\n", "(process)", (double) total.switches / seconds,
                 100.0 * (double) total.ticks / tick / seconds);

    int status = 0;
    waitpid (shell, &status, 0);
    return pid != 0 && WIFEXITED (status) && WEXITSTATUS (status) == 0;
}
} // namespace

int main()
{
    const bool measured = measure ("no") && measure ("yes");
    return measured ? 0 : 1;
}
