#pragma once

#include <juce_events/juce_events.h>

namespace vl::clap
{
/** Holds JUCE's message thread, as juce::MessageManagerLock does, through a lock that is
    never destroyed after use but kept for the next holder. JUCE 7.0.5's lock raises its abort
    flag before it signals its event, so the thread waiting for it can gain the lock, finish
    and destroy the lock while the message thread is still signalling the event inside it;
    winpthreads (the Windows build) reports that as EINVAL and the message thread dies. A lock
    kept is never destroyed under that signal, and a late signal only wakes its next holder's
    wait, which waits on. A thread that holds the message thread already (or is it) takes
    nothing, as JUCE's own lock does. No thread-local storage (the library has none). */
class MessageThreadHeld
{
public:
    MessageThreadHeld();
    ~MessageThreadHeld();

    MessageThreadHeld (const MessageThreadHeld&) = delete;
    MessageThreadHeld& operator= (const MessageThreadHeld&) = delete;

private:
    juce::MessageManager::Lock* lock = nullptr;
};
} // namespace vl::clap
