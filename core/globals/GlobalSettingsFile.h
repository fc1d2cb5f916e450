#pragma once

#include "core/globals/GlobalSettings.h"

#include <juce_core/juce_core.h>

/** The machine-wide globals file "Ombrex_globals.txt": the parent folder of the presets
    folder holds it. */
juce::File globalsFileFor (const juce::File& presetsFolder);

/** Reads the globals file into `settings`. Returns false and leaves `settings` alone when the
    file is absent or is not XML; otherwise every attribute is read whatever the root's tag
    (an absent one reads as 0 or off, the pitch-bend range as 48 and the pressure times as
    50) and each value is then brought into its valid range (`clampToValidRanges`). */
bool readGlobalSettings (const juce::File& file, GlobalSettings& settings);

/** Writes `settings` as the element "OmbrexGlobals" in the framework's default XML text
    form. The file is written beside the target and renamed over it, so a failed write
    leaves the old file whole. Returns false when it could not be written. */
bool writeGlobalSettings (const juce::File& file, const GlobalSettings& settings);

/** The editor's size limits; a missing or non-positive size means the default size. */
struct EditorSizeLimits
{
    static constexpr int minimumWidth = 600, minimumHeight = 277;
    static constexpr int maximumWidth = 2000, maximumHeight = 923;
    static constexpr int defaultWidth = 1200, defaultHeight = 554;
};

/** Gives 1200 x 554 when either side is not positive, then clamps each side to the
    editor's limits. For sizes from the globals file and from a host state alike. */
void clampEditorSize (int& width, int& height) noexcept;

/** Brings every field into its valid range: the editor size (`clampEditorSize`), panel
    colour 0..4, pitch-bend range 1..96 semitones, pressure attack and release 0..500 ms in
    whole milliseconds (non-finite ones back to 50), MIDI channel 0..16: the ranges of the
    Settings view. */
void clampToValidRanges (GlobalSettings& settings) noexcept;
