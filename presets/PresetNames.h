#pragma once

#include <juce_core/juce_core.h>

namespace vl
{
/** The rule for one component of a preset or folder name that comes from outside (a typed
    name, a zip's or an imported file's name): not empty, no blanks around it, not "." or "..",
    not starting with "." (the library would hide it), none of the characters <>:"/\|?* and no
    control characters. */
bool isAcceptableName (const juce::String& name);

/** A name made acceptable: the refused characters removed, then blanks and leading dots cut
    away; `fallback` when nothing acceptable is left. */
juce::String makeAcceptableName (const juce::String& name, const juce::String& fallback);
} // namespace vl
