#pragma once

#include "editor/widgets/Knob.h"
#include "editor/widgets/PopUp.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class SharedInterface;

/** The preferences overlay: tooltips on or off, the panel colour, and the MIDI options (MPE
    mode, pitch-bend override with its range, aftertouch smoothing with its rise and fall
    times). It edits the instance's global settings in place and every change takes effect
    at once: the MIDI options through the processor's applyMidiSettings, once per change.
    SAVE writes the globals file for new instances; CLOSE takes the view off the screen
    (its parent removes it; the editor keeps owning it). The buttons are invisible hit areas
    whose switches and caps the view paints. There is no standalone build, so the view has no
    audio and MIDI device section. Message thread only. */
class SettingsView : public juce::Component,
                     public juce::Button::Listener
{
public:
    /** Builds the controls from the current global settings; the editor sets the bounds. */
    explicit SettingsView (SharedInterface& shared);
    ~SettingsView() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    /** Repaints a cap while its button is pressed and released. */
    void buttonStateChanged (juce::Button* button) override;

    //==============================================================================
    // What tests look at.
    float getUnit() const noexcept { return unit; }
    juce::TextButton& getTooltipsToggle() const noexcept { return *tooltipsToggle; }
    juce::TextButton& getSaveButton() const noexcept { return *saveButton; }
    juce::TextButton& getCloseButton() const noexcept { return *closeButton; }
    juce::TextButton& getMpeToggle() const noexcept { return *mpeToggle; }
    juce::TextButton& getPbOverrideToggle() const noexcept { return *pbOverrideToggle; }
    juce::TextButton& getAtSmoothToggle() const noexcept { return *atSmoothToggle; }
    vl::Knob& getPbRangeKnob() const noexcept { return *pbRangeKnob; }
    vl::Knob& getAttackKnob() const noexcept { return *attackKnob; }
    vl::Knob& getReleaseKnob() const noexcept { return *releaseKnob; }
    PlainPopUp& getPanelColourPopUp() const noexcept { return *panelColourPopUp; }

    /** The text under a value knob: its value rounded, then " ST" or " MS". */
    static juce::String knobValueText (const juce::Slider& knob, const char* suffix);

private:
    std::unique_ptr<juce::TextButton> makeSettingsToggle (const juce::String& name, bool initialState);
    std::unique_ptr<vl::Knob> makeSettingsKnob (double minimum, double maximum, double interval, double initialValue,
                                                std::function<void (double)> store);
    void setTooltipWindowShown (bool shown);

    SharedInterface& shared;
    float unit = 9.0f;
    std::unique_ptr<juce::TextButton> tooltipsToggle;
    std::unique_ptr<juce::TextButton> saveButton;
    std::unique_ptr<juce::TextButton> closeButton;
    std::unique_ptr<juce::TextButton> mpeToggle;
    std::unique_ptr<juce::TextButton> pbOverrideToggle;
    std::unique_ptr<juce::TextButton> atSmoothToggle;
    std::unique_ptr<vl::Knob> pbRangeKnob;
    std::unique_ptr<vl::Knob> attackKnob;
    std::unique_ptr<vl::Knob> releaseKnob;
    std::unique_ptr<PlainPopUp> panelColourPopUp;

    JUCE_DECLARE_NON_COPYABLE (SettingsView)
};
