#pragma once

#include <type_traits>

namespace vl::clap
{
/** Writes the exception being handled as one line to standard error, "what: problem: its
    text". Call it from a catch block only. */
void reportFailedCall (const char* what, const char* problem) noexcept;

/** Runs body for a caller in C: an exception (running out of memory, say) must not unwind
    into the host's code, so it is reported with what and problem and the call gives its
    result type's zero (false, 0, null, CLAP_PROCESS_ERROR). */
template <typename Body>
auto guardedCall (const char* what, const char* problem, Body&& body) noexcept -> decltype (body())
{
    try
    {
        return body();
    }
    catch (...)
    {
        reportFailedCall (what, problem);
    }

    if constexpr (! std::is_void_v<decltype (body())>)
        return {};
}
} // namespace vl::clap
