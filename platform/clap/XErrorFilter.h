#pragma once

namespace vl::clap::XErrorFilter
{
/** Keeps X errors on JUCE's own display connection away from the process's error handler
    while counted. Xlib has one handler for the whole process: the host's, or Xlib's default,
    which ends the process. JUCE installs its own only in stand-alone programs, so in a host
    an error on our connection (a request for a window that went with the host's, a paint
    that was under way) would end the host. Errors on other connections pass on to the
    handler that was there before. One count per embedded editor; message thread (or with
    the message manager locked), once JUCE's display is open. */
void acquire();
void release();

/** The errors kept from the host since the process started. */
int errorsKept();
} // namespace vl::clap::XErrorFilter
