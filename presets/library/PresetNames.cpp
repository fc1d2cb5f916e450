#include "presets/library/PresetNames.h"

#include "core/presets/PathSafety.h"
#include "presets/library/PresetWindowTexts.h"

namespace vl
{
namespace
{
constexpr auto refusedCharacters = "<>:\"/\\|?*";

bool isRefusedCharacter (juce::juce_wchar c)
{
    return c < 0x20 || c == 0x7f || juce::String (refusedCharacters).containsChar (c);
}

TypedPresetFile refused (const char* reason)
{
    return { {}, reason };
}
} // namespace

const char* nameRefusal (const juce::String& name)
{
    if (name.isEmpty())
        return presetWindowText::namePartEmpty;

    if (name.startsWithChar ('.'))
        return presetWindowText::nameStartsWithDot;

    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
        if (isRefusedCharacter (*p))
            return presetWindowText::nameHasRefusedCharacter;

    return nullptr;
}

bool isAcceptableName (const juce::String& name)
{
    return name.trim() == name && nameRefusal (name) == nullptr;
}

juce::String makeAcceptableName (const juce::String& name, const juce::String& fallback)
{
    juce::String kept;

    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
        if (! isRefusedCharacter (*p))
            kept << juce::String::charToString (*p);

    // Dots and blanks may alternate (". .x"): cut them until none leads.
    auto result = kept.trim();

    while (result.startsWithChar ('.'))
        result = result.substring (1).trim();

    return isAcceptableName (result) ? result : fallback;
}

TypedPresetFile presetFileForTypedName (const juce::File& presetsFolder, const juce::File& folder, const juce::String& typedName)
{
    const auto name = typedName.trim();

    if (name.isEmpty())
        return refused (presetWindowText::nameEmpty);

    if (! isRootOrInside (presetsFolder, folder))
        return refused (presetWindowText::nameOutsidePresets);

    const auto parts = juce::StringArray::fromTokens (name, "/", "");
    auto file = folder;

    for (int i = 0; i < parts.size(); ++i)
    {
        const auto part = parts[i].trim();

        if (const auto* reason = nameRefusal (part))
            return refused (reason);

        file = childFile (file, i == parts.size() - 1 ? part + ".vlpreset" : part);
    }

    // A link among the typed folders may lead out.
    if (! isStrictlyInside (presetsFolder, file))
        return refused (presetWindowText::nameOutsidePresets);

    return { file, {} };
}
} // namespace vl
