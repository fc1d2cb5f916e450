/*
 * Checks names that come from outside before they become preset or folder files. nameRefusal tests
 * one component and returns the first reason text that applies, and isAcceptableName adds that no
 * blanks surround it. makeAcceptableName strips what nameRefusal would refuse and falls back when
 * nothing acceptable is left. presetFileForTypedName trims the typed name, splits it at "/",
 * checks each part with nameRefusal, then checks the finished file against the presets folder and,
 * through folderDepth, against the depth the library scans.
 */
#include "presets/library/PresetNames.h"

#include "core/presetfiles/PathSafety.h"
#include "core/presetfiles/PresetFolderScan.h"
#include "presets/library/PresetWindowTexts.h"

#include <utility>

namespace vl
{
namespace
{
constexpr auto refusedCharacters = "<>:\"/\\|?*";

// Unicode's format characters (general category Cf, as of Unicode 15): invisible in a name,
// and the direction controls among them make it display reversed.
constexpr std::pair<juce::juce_wchar, juce::juce_wchar> formatCharacters[] = {
    { 0x00ad, 0x00ad }, { 0x0600, 0x0605 }, { 0x061c, 0x061c }, { 0x06dd, 0x06dd }, { 0x070f, 0x070f },
    { 0x0890, 0x0891 }, { 0x08e2, 0x08e2 }, { 0x180e, 0x180e }, { 0x200b, 0x200f }, { 0x202a, 0x202e },
    { 0x2060, 0x2064 }, { 0x2066, 0x206f }, { 0xfeff, 0xfeff }, { 0xfff9, 0xfffb }, { 0x110bd, 0x110bd },
    { 0x110cd, 0x110cd }, { 0x13430, 0x1343f }, { 0x1bca0, 0x1bca3 }, { 0x1d173, 0x1d17a }, { 0xe0001, 0xe0001 },
    { 0xe0020, 0xe007f },
};

bool isFormatCharacter (juce::juce_wchar c)
{
    // A linear scan over inclusive ranges, compared by whole code point, so the ranges above
    // 0xffff match too.
    for (const auto& [first, last] : formatCharacters)
        if (c >= first && c <= last)
            return true;

    return false;
}

bool isRefusedCharacter (juce::juce_wchar c)
{
    // The second range covers DEL and the C1 controls.
    const auto isControl = c < 0x20 || (c >= 0x7f && c <= 0x9f);
    // "/" is among the refused characters, so a typed path must be split into parts before they
    // are checked.
    return isControl || isFormatCharacter (c) || juce::String (refusedCharacters).containsChar (c);
}

TypedPresetFile refused (const char* reason)
{
    // A refusal has an empty file and a non-empty reason; an accepted result is the other way
    // round.
    return { {}, reason };
}
} // namespace

const char* nameRefusal (const juce::String& name)
{
    // The checks run in this order and the first that fails gives the text: "..?" is refused for
    // its dot, not for its "?".
    if (name.isEmpty())
        return presetWindowText::namePartEmpty;

    if (name.startsWithChar ('.'))
        return presetWindowText::nameStartsWithDot;

    // Walks the string one character at a time, not one byte at a time, so a multi-byte character
    // is tested as a whole.
    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
        if (isRefusedCharacter (*p))
            return presetWindowText::nameHasRefusedCharacter;

    // The path gate refuses these too: said here in words.
    if (isNameSpecialOnWindows (name))
        return presetWindowText::nameSpecialOnWindows;

    return nullptr;
}

bool isAcceptableName (const juce::String& name)
{
    // nameRefusal lets " Foo" through, because a blank is not refused; the trim comparison here
    // refuses it.
    return name.trim() == name && nameRefusal (name) == nullptr;
}

juce::String makeAcceptableName (const juce::String& name, const juce::String& fallback)
{
    juce::String kept;

    // "Foo?\tBar" keeps "FooBar".
    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
        if (! isRefusedCharacter (*p))
            kept << juce::String::charToString (*p);

    // Dots and blanks may alternate (". .x"): cut them until none leads.
    auto result = kept.trim();

    // ". .x" becomes " .x", trimmed to ".x", then "x".
    while (result.startsWithChar ('.'))
        result = result.substring (1).trim();

    // Stripping can still leave a name the final check refuses, such as an empty one; that gives
    // `fallback`.
    return isAcceptableName (result) ? result : fallback;
}

TypedPresetFile presetFileForTypedName (const juce::File& presetsFolder, const juce::File& folder,
                                        const juce::String& typedName)
{
    // Only the whole name is trimmed here; each part is trimmed again below.
    const auto name = typedName.trim();

    if (name.isEmpty())
        return refused (presetWindowText::nameEmpty);

    if (! isRootOrInside (presetsFolder, folder))
        return refused (presetWindowText::nameOutsidePresets);

    // Empty parts between or after slashes stay in the list, so nameRefusal refuses them.
    const auto parts = juce::StringArray::fromTokens (name, "/", "");
    auto file = folder;

    for (int i = 0; i < parts.size(); ++i)
    {
        const auto part = parts[i].trim();

        if (const auto* reason = nameRefusal (part))
            return refused (reason);

        // Only the last part gets the extension: "A/B/C" gives A/B/C.vlpreset in `folder`.
        file = childFile (file, i == parts.size() - 1 ? part + ".vlpreset" : part);
    }

    // A link among the typed folders may lead out.
    if (! isStrictlyInside (presetsFolder, file))
        return refused (presetWindowText::nameOutsidePresets);

    // The library would not list it, so nobody could find it.
    if (folderDepth (presetsFolder, file) > presetScanDepth)
        return refused (presetWindowText::nameTooDeep);

    return { file, {} };
}

int folderDepth (const juce::File& presetsFolder, const juce::File& file)
{
    int depth = 0;

    // Stops at the presets folder, or at once for a file outside it, which then counts 0. For
    // presets/A/B/x.vlpreset, B and A are counted: 2.
    for (auto folder = file.getParentDirectory(); folder != presetsFolder && folder.isAChildOf (presetsFolder);
         folder = folder.getParentDirectory())
        ++depth;

    return depth;
}
} // namespace vl
