#pragma once

#include "editor/EditorLayout.h"
#include "editor/PanelLamps.h"
#include "editor/SharedInterface.h"
#include "editor/ThrottledWrite.h"
#include "editor/views/AboutView.h"
#include "editor/views/ExtrasView.h"
#include "editor/views/SettingsView.h"
#include "editor/widgets/ChickletKeyboard.h"
#include "editor/widgets/Knob.h"
#include "editor/widgets/PanelSwitch.h"
#include "editor/widgets/Slider.h"
#include "presets/browser/vl_PresetManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

class OmbrexAudioProcessor;

/** The plug-in's window: the synthesizer panel with its faders, lever switches, knobs and
    on-screen keyboard, the preset display and browser, three lamps and the buttons that open
    the About, Settings and Extras views. Sizes are multiples of a layout unit of one
    hundredth of the width; the window keeps a fixed ratio between 600 x 277 and 2000 x 923.

    Construction and layout are in this file's .cpp, painting in EditorPanelPainting.cpp,
    buttons, clicks and the timer in EditorInteraction.cpp. Message thread only. */
class OmbrexAudioProcessorEditor : public juce::AudioProcessorEditor,
                                   public juce::AudioProcessorValueTreeState::Listener,
                                   public juce::Button::Listener,
                                   public juce::Timer
{
public:
    static constexpr int timerIntervalMs = 33;

    /** How long the preset display tells that its star could not be saved. */
    static constexpr int presetDisplayNoticeMs = 4000;

    /** The globals file is written at most this often while the window is resized. */
    static constexpr int globalsWriteIntervalMs = 200;

    OmbrexAudioProcessorEditor (OmbrexAudioProcessor& processor, juce::AudioProcessorValueTreeState& parameterState);
    ~OmbrexAudioProcessorEditor() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    /** The editor never registers with the parameter state; this does nothing. */
    void parameterChanged (const juce::String& parameterId, float newValue) override;
    void buttonClicked (juce::Button* button) override;
    /** Repaints a cap, its sunk face and shadow included, while its button is pressed and
        released. */
    void buttonStateChanged (juce::Button* button) override;
    void timerCallback() override;

    //==============================================================================
    // What tests and the views look at.
    SharedInterface& getShared() const noexcept { return *shared; }
    vl_PresetManager& getBrowser() const noexcept { return *presetBrowser; }
    ChickletKeyboard& getKeyboard() const noexcept { return *keyboard; }
    AboutView* getAboutView() const noexcept { return aboutView.get(); }
    SettingsView* getSettingsView() const noexcept { return settingsView.get(); }
    ExtrasView* getExtrasView() const noexcept { return extrasView.get(); }
    juce::ResizableCornerComponent& getResizeCorner() const noexcept { return *resizeCorner; }
    const PresetDisplayLayout& getPresetDisplay() const noexcept { return presetDisplay; }
    /** What the preset display shows in place of the name (translated), or an empty string. */
    const juce::String& getPresetDisplayNotice() const noexcept { return presetDisplayNotice; }

    /** The text button whose component id is this word ("ABOUT" ... "LATCH"), or null. */
    juce::TextButton* findButton (const juce::String& id) const;

    /** The faders, switches and knobs in the order of their tables. */
    vl::Slider& getFader (size_t index) const { return *faders[index]; }
    PanelSwitch* getPanelSwitch (size_t index) const { return switches[index].get(); }
    vl::Knob& getKnob (size_t index) const { return *knobs[index]; }

    /** The overlay image of the Ono-Sendai panel (empty until it was first drawn). */
    const juce::Image& getPanelOverlay() const noexcept { return onoSendaiOverlay; }

    /** True while the browser or one of the views covers the panel. */
    bool isOverlayViewShowing() const;

    std::unique_ptr<vl::Slider> makeFader (NumericalParamID parameter, juce::Colour accent);
    std::unique_ptr<vl::Knob> makeKnob (NumericalParamID parameter, bool arc, float tickInset);
    /** Null for an index that names no parameter (none of the panel's does). */
    std::unique_ptr<PanelSwitch> makePanelSwitch (NumericalParamID parameter, std::vector<PanelSwitch::Row> rows,
                                                  int side, float rowPitch);
    /** The rows of a switch of the panel's table, its labels translated. */
    static std::vector<PanelSwitch::Row> panelSwitchRows (const editorText::PanelSwitchTexts& entry);
    std::unique_ptr<juce::TextButton> makeTextButton();

private:
    void setUpButton (juce::TextButton& button, const editorText::PanelButton& entry, bool visible, bool withTooltip);
    void createLogo();
    void renderPanelOverlay (int width, int height);
    void openSlidingView (juce::Component& view);
    void toggleLatch();
    void repaintUnits (float x, float y, float w, float h);
    void repaintPresetDisplay();
    /** The star of the preset display and the FAVORITE button. */
    void toggleCurrentFavorite();

    // Painting steps (EditorPanelPainting.cpp).
    void paintPanelBackground (juce::Graphics& g, int panel) const;
    void paintSectionTitles (juce::Graphics& g, int panel) const;
    void paintCaptionsAndScales (juce::Graphics& g, juce::Colour ink) const;
    void paintLogoAndTitle (juce::Graphics& g, int panel, juce::Colour ink);
    void paintLamps (juce::Graphics& g, juce::Colour ink) const;
    void paintPresetDisplay (juce::Graphics& g) const;
    /** The raised cap of a shown button, with the word of its table entry. */
    void paintCap (juce::Graphics& g, const juce::TextButton& button, juce::Colour colour, bool pressed) const;

    OmbrexAudioProcessor* processor;
    juce::AudioProcessorValueTreeState* parameterState;
    std::unique_ptr<SharedInterface> shared;
    float layoutUnit = 9.0f;
    std::unique_ptr<juce::ResizableCornerComponent> resizeCorner;
    juce::ComponentBoundsConstrainer constrainer;
    std::unique_ptr<vl_PresetManager> presetBrowser;
    std::unique_ptr<AboutView> aboutView;
    std::unique_ptr<SettingsView> settingsView;
    std::unique_ptr<ExtrasView> extrasView;
    std::unique_ptr<juce::TextButton> aboutButton, settingsButton, extrasButton, favoriteButton, undoButton, redoButton;
    std::unique_ptr<ChickletKeyboard> keyboard;
    std::unique_ptr<juce::TextButton> octUpButton, octDownButton, latchButton;
    std::array<std::unique_ptr<vl::Slider>, editorText::panelFaders.size()> faders;
    std::array<std::unique_ptr<PanelSwitch>, editorText::panelSwitches.size()> switches;
    std::array<std::unique_ptr<vl::Knob>, editorText::panelKnobs.size()> knobs;
    float lastLfoLampValue = 0.0f;
    std::unique_ptr<juce::Drawable> logo;
    juce::Colour logoColour;
    PresetDisplayLayout presetDisplay;
    juce::Image grainImage;
    juce::String lastPresetName;
    juce::String presetDisplayNotice;
    int presetDisplayNoticeTicks = 0;
    juce::Image onoSendaiOverlay;
    bool midiLampLit = false, mtsLampLit = false;
    MidiLampCountdown midiLamp;

    // Each resize stores the size; the globals file (written with fsync) follows a few times a
    // second at most, and always ends with the last size, also when the window closes first.
    ThrottledWrite globalsWrite;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OmbrexAudioProcessorEditor)
};
