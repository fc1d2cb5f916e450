#pragma once

#include "tests/support/TempHome.h"

#include <juce_core/juce_core.h>

namespace ombrex::test
{
/** makeTempFolder as a file. */
inline juce::File freshFolder (const char* hint) { return juce::File (juce::String (makeTempFolder (hint))); }
} // namespace ombrex::test
