/*
 * Checks and repairs single name components taken from outside. isAcceptableName tests a name
 * against the refused characters and the blank and dot rules, and makeAcceptableName strips what
 * it can, falling back when the rest still fails.
 */
#include "presets/PresetNames.h"

namespace vl
{
namespace
{
constexpr auto refusedCharacters = "<>:\"/\\|?*";

bool isRefusedCharacter (juce::juce_wchar c)
{
    // Below 0x20 and 0x7f are the control characters; containsChar covers the listed rest.
    return c < 0x20 || c == 0x7f || juce::String (refusedCharacters).containsChar (c);
}
} // namespace

bool isAcceptableName (const juce::String& name)
{
    if (name.isEmpty() || name.trim() != name || name.startsWithChar ('.'))
        return false;

    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
        if (isRefusedCharacter (*p))
            return false;

    return true;
}

juce::String makeAcceptableName (const juce::String& name, const juce::String& fallback)
{
    juce::String kept;

    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
        if (! isRefusedCharacter (*p))
            kept << juce::String::charToString (*p);

    // Dots and blanks may alternate (". .x"): cut both until neither leads.
    auto result = kept.trim();

    while (result.startsWithChar ('.'))
        result = result.substring (1).trim();

    // The final check catches what stripping leaves: ".." ends up empty and gives the fallback.
    return isAcceptableName (result) ? result : fallback;
}
} // namespace vl
