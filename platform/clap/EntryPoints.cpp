/*
 * Rethrows the exception being handled to learn whether it is a std::exception and carries text,
 * writes one line to standard error, then flushes.
 */
#include "platform/clap/EntryPoints.h"

#include <cstdio>
#include <exception>

namespace vl::clap
{
void reportFailedCall (const char* what, const char* problem) noexcept
{
    try
    {
        throw;
    }
    catch (const std::exception& e)
    {
        std::fprintf (stderr, "%s: %s: %s\n", what, problem, e.what());
    }
    catch (...)
    {
        std::fprintf (stderr, "%s: %s\n", what, problem);
    }

    std::fflush (stderr);
}
} // namespace vl::clap
