#pragma once

#include <juce_core/juce_core.h>

namespace vl
{
/** Why one component of a preset or folder name that comes from outside (a typed name, a zip's
    or an imported file's name) is refused, as one of the save window's texts: it is empty,
    starts with "." (so also "." and "..", and the library would hide it), or holds one of the
    characters <>:"/\|?*, a control character (C0, DEL or C1) or an invisible format
    character (Unicode's category Cf: direction controls, zero-width spaces, ...). Null when
    the component is acceptable. */
const char* nameRefusal (const juce::String& name);

/** True for a component that nameRefusal accepts and that has no blanks around it. */
bool isAcceptableName (const juce::String& name);

/** A name made acceptable: the refused characters removed, then blanks and leading dots cut
    away; `fallback` when nothing acceptable is left. */
juce::String makeAcceptableName (const juce::String& name, const juce::String& fallback);

/** The preset file a name typed into the save window gives, or why it gives none. */
struct TypedPresetFile
{
    juce::File file;          ///< empty when refused
    juce::String refusal;     ///< untranslated; empty when accepted
};

/** A typed name becomes a file in `folder` only through this check: the whole name trimmed
    must not be empty; it is split at "/" into folder names and the preset's name, each
    trimmed and checked with nameRefusal (an empty part, as in "Foo//Bar" or "Foo/", is
    refused); the preset's name gets ".vlpreset". `folder` must be the presets folder or lie
    inside it, and so must the file once every existing link on the way is resolved; and the
    file must lie no deeper than the library lists presets (presetScanDepth folders below
    the presets folder). " Foo / Bar " in User gives User/Foo/Bar.vlpreset. */
TypedPresetFile presetFileForTypedName (const juce::File& presetsFolder, const juce::File& folder,
                                        const juce::String& typedName);

/** How many folders below the presets folder a file lies (0 for one directly in it). */
int folderDepth (const juce::File& presetsFolder, const juce::File& file);
} // namespace vl
