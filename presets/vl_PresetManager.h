#pragma once

#include "core/processor/vl_AudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The preset browser's place in the editor window: an overlay over the whole editor that
    the editor creates hidden, fades in from the preset display and asks for the current
    preset. This is a placeholder until the browser with its library columns lands; it keeps
    the interface the editor uses, and behaves as the browser does where it can without the
    library: stepping goes through the processor's program list, the state is taken when it
    is shown, Escape restores it and Return keeps it (both fade it out), and a click closes it.
    Its favourites last only as long as the window. Message thread only. */
class vl_PresetManager : public juce::Component
{
public:
    static constexpr int fadeMs = 250;

    vl_PresetManager (vl_AudioProcessor& processor, const juce::File& presetsFolder);
    ~vl_PresetManager() override;

    /** Fades in (taking the state, name and index to return to) or out. */
    void showBrowser (bool show);

    /** Loads the next or the previous preset of the list, wrapping around; nothing when the
        list is empty. */
    void stepPreset (bool forward);

    /** The preset file at the processor's `currentProgram`, or an empty file when that index
        is outside the list. */
    juce::File getCurrentPresetFile() const;

    void setTypefaces (juce::Typeface::Ptr regular, juce::Typeface::Ptr bold);

    bool isFavorite (const juce::File& presetFile) const;
    void toggleFavorite (const juce::File& presetFile);

    bool keyPressed (const juce::KeyPress& key) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

private:
    vl_AudioProcessor* processor;
    juce::File presetsFolder;
    std::unique_ptr<juce::XmlElement> stateSnapshot;
    juce::String savedPresetName;
    int savedProgram = 0;
    juce::StringArray favorites;
    juce::Typeface::Ptr regularTypeface, boldTypeface;
    const juce::Colour backgroundColour { 0xff000000 };

    JUCE_DECLARE_NON_COPYABLE (vl_PresetManager)
};
