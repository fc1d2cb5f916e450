#pragma once

#include "presets/PresetFileOperations.h"
#include "presets/PresetLibrary.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The preset browser's place in the editor window: an overlay over the whole editor that
    the editor creates hidden, fades in from the preset display and asks for the current
    preset. Until the browser panel with its columns and buttons lands this is its controller
    without the panel: it builds the library over the presets folder, steps through it for the
    display's arrows, keeps the favourites for its star, takes the state when it is shown, and
    fades out on Escape (restoring that state) or Return (keeping it), or on a click; it
    paints only its black background. Message thread only. */
class vl_PresetManager : public juce::Component
{
public:
    static constexpr int fadeMs = 250;

    vl_PresetManager (vl_AudioProcessor& processor, const juce::File& presetsFolder);
    ~vl_PresetManager() override;

    /** Fades in (taking the state, name and index to return to) or out. */
    void showBrowser (bool show);

    /** Loads the next or the previous preset of the library, wrapping around, and tells the
        host; nothing when the library holds no preset. */
    void stepPreset (bool forward);

    /** The preset file at the processor's `currentProgram` in its program list, the index a
        host's preset load sets (the library lists the same files in the same order), or an
        empty file outside the list. */
    juce::File getCurrentPresetFile() const;

    void setTypefaces (juce::Typeface::Ptr regular, juce::Typeface::Ptr bold);

    bool isFavorite (const juce::File& presetFile) const;
    void toggleFavorite (const juce::File& presetFile);

    bool keyPressed (const juce::KeyPress& key) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

private:
    vl_AudioProcessor* processor;
    vl::PresetLibrary library;
    vl::PresetFileOperations operations;
    juce::String stateSnapshot;
    juce::String savedPresetName;
    int savedProgram = 0;
    juce::Typeface::Ptr regularTypeface, boldTypeface;
    const juce::Colour backgroundColour { 0xff000000 };

    JUCE_DECLARE_NON_COPYABLE (vl_PresetManager)
};
