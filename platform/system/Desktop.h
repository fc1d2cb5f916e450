#pragma once

#include <juce_core/juce_core.h>

namespace vl::system
{
/** Hands a web or mail address to the desktop's default handler (xdg-open, run with the
    address as its one argument and no shell, detached from the host; the shell's "open" on
    Windows). False when it could not be handed over. */
bool openAddress (const juce::String& address);

/** The name of the locale the user's messages are shown in, in the POSIX form
    ("de_DE.UTF-8"): the first of LC_ALL, LC_MESSAGES and LANG that is set, or on Windows the
    user's default locale ("de_DE"). Empty when there is none. */
juce::String userLocaleName();
} // namespace vl::system
