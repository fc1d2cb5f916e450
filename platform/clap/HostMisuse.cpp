/*
 * Writes one line per host misuse to standard error, printing "?" for a null call or problem, and
 * flushes it at once.
 */
#include "platform/clap/HostMisuse.h"

#include <cstdio>

namespace vl::clap
{
void reportHostMisuse (const char* call, const char* problem)
{
    std::fprintf (stderr, "CLAP host misuse: %s: %s\n",
                  call != nullptr ? call : "?", problem != nullptr ? problem : "?");
    std::fflush (stderr);
}
} // namespace vl::clap
