#pragma once

namespace vl::clap::XErrorFilter
{
/** Keeps the X errors of JUCE's own display connection on that connection. Xlib has one error
    handler for the whole process: the host's, or Xlib's default, which ends the process. JUCE
    installs its own only in stand-alone programs, so in a host an error on our connection (a
    request for a window that went with the host's, a paint that was under way) would reach the
    host. The process's handler is the host's to chain, trap and restore as it likes, and it may
    outlive the library: instead, a hook is set on our display alone, which Xlib asks about every
    error on that connection before the process's handler, and which keeps them all. The hook
    lives and dies with the display (JUCE closes it with the last instance), so nothing in the
    process points into the library once it is unloaded; other connections are not touched.

    Sets the hook on JUCE's display when it is not set yet (opening the display if need be);
    false when there is no display. Message thread, or with the message manager locked. */
bool keepOwnErrors();

/** The errors kept on JUCE's display since the library was loaded. */
int errorsKept();
} // namespace vl::clap::XErrorFilter
