// What our own message thread costs while an instance without an editor sits idle in a host
// that offers no loop of its own: how often a second the thread wakes (its voluntary context
// switches) and its share of one core, over three seconds.
#include "bench/PluginBlock.h"
#include "bench/ScratchDataFolder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <dirent.h>
#include <unistd.h>

namespace
{
/** The /proc folder of this process's thread of that name, or empty. */
std::string threadFolder (const std::string& name)
{
    std::string found;
    if (auto* tasks = opendir ("/proc/self/task"))
    {
        while (auto* entry = readdir (tasks))
        {
            const std::string folder = std::string ("/proc/self/task/") + entry->d_name;
            std::string comm;
            std::getline (std::ifstream (folder + "/comm"), comm);
            if (comm == name)
                found = folder;
        }
        closedir (tasks);
    }
    return found;
}

struct ThreadFigures
{
    long wakeUps = 0;
    double cpuSeconds = 0.0;
};

ThreadFigures figuresOf (const std::string& folder)
{
    ThreadFigures figures;
    std::ifstream status (folder + "/status");
    for (std::string line; std::getline (status, line);)
        if (line.rfind ("voluntary_ctxt_switches:", 0) == 0)
            figures.wakeUps = std::stol (line.substr (line.find (':') + 1));

    // Fields 14 and 15 of stat, after the name in parentheses: user and system time in ticks.
    std::string stat;
    std::getline (std::ifstream (folder + "/stat"), stat);
    std::istringstream fields (stat.substr (stat.rfind (')') + 2));
    std::string field;
    long ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i >= 14)
            ticks += std::stol (field);
    figures.cpuSeconds = double (ticks) / double (sysconf (_SC_CLK_TCK));
    return figures;
}

void idleInstanceWithoutEditor (benchmark::State& state)
{
    const PluginBlock instance (48000.0, 512);
    std::this_thread::sleep_for (std::chrono::milliseconds (500));
    const auto folder = threadFolder ("Ombrex messages");
    if (folder.empty())
    {
        state.SkipWithError ("the plug-in's message thread was not found");
        return;
    }

    constexpr double seconds = 3.0;
    for (auto _ : state)
    {
        const auto before = figuresOf (folder);
        std::this_thread::sleep_for (std::chrono::duration<double> (seconds));
        const auto after = figuresOf (folder);
        state.counters["wake-ups/s"] = double (after.wakeUps - before.wakeUps) / seconds;
        state.counters["core %"] = 100.0 * (after.cpuSeconds - before.cpuSeconds) / seconds;
    }
}

BENCHMARK (idleInstanceWithoutEditor)->Iterations (1)->Unit (benchmark::kSecond);
} // namespace

int main (int argc, char** argv) { return runBenchmarksInScratchDataFolder (argc, argv); }
