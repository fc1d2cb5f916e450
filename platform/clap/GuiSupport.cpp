#include "platform/clap/GuiSupport.h"

#include <juce_events/juce_events.h>

namespace vl::clap::GuiSupport
{
namespace
{
    // A plain integer: every caller is on the host's main thread.
    int counter = 0;
} // namespace

void acquire()
{
    if (counter++ == 0)
        juce::initialiseJuce_GUI();
}

void release()
{
    jassert (counter > 0);

    if (counter > 0 && --counter == 0)
        juce::shutdownJuce_GUI();
}

int count()
{
    return counter;
}
} // namespace vl::clap::GuiSupport
