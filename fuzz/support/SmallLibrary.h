#pragma once

#include "core/processor/vl_AudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ombrex::fuzz
{
/** A small presets folder for the library's readers, made once below the private home:

        Factory/BASS/Low.vlpreset    "Low"
        Factory/PAD/Wide.vlpreset    presetName="" beside PresetName="Wide"
        User/Mine.vlpreset           "Mine"
        User/Sample.vlpreset         a sample preset (type 3)
        User/Broken.vlpreset         no XML
        User/Folder.vlpreset/        a folder named like a preset
        User/notes.txt               no preset
        User/Link.vlpreset           a link to a preset outside the folder, listed like the others

    Six preset files; fuzz/make_seeds.py writes seeds that name them. */
struct SmallLibrary
{
    static SmallLibrary& instance();

    /** Fails the run when the preset outside the folder has changed. */
    void requireOutsideUntouched() const;

    juce::ScopedJuceInitialiser_GUI juce;
    juce::File folder;
    juce::File outside;
    std::unique_ptr<vl_AudioProcessor> processor;
    static constexpr int presetFileCount = 6;

private:
    SmallLibrary();
};
} // namespace ombrex::fuzz
