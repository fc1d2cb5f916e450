#include "platform/clap/GuiSupport.h"

#include <juce_events/juce_events.h>

#include <mutex>

namespace vl::clap::GuiSupport
{
namespace
{
    // The factory may create instances on any thread while the host's main thread destroys
    // others: every change of the count, and the set-up or shut-down it brings, happens under
    // this lock, so that a shut-down never overlaps a set-up or an instance that still counts.
    std::mutex counterLock;
    int counter = 0;
} // namespace

void acquire()
{
    const std::lock_guard<std::mutex> lock (counterLock);

    if (counter++ == 0)
        juce::initialiseJuce_GUI();
}

void release()
{
    const std::lock_guard<std::mutex> lock (counterLock);
    jassert (counter > 0);

    if (counter > 0 && --counter == 0)
        juce::shutdownJuce_GUI();
}

int count()
{
    const std::lock_guard<std::mutex> lock (counterLock);
    return counter;
}
} // namespace vl::clap::GuiSupport
