#pragma once

namespace vl::clap
{
/** The one place where a CLAP host's misuse of our records is reported: a null pointer, an
    unknown id, a call in the wrong state. Writes one line to standard error; the caller then
    gives the call its defined answer. Call it from the main thread only: audio-thread
    callers record the misuse and report it later from the main thread. */
void reportHostMisuse (const char* call, const char* problem);
} // namespace vl::clap
