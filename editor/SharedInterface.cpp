/*
 * Sets up the editor-wide context for one editor window. The constructor creates one typeface per
 * font role from the embedded font data. The link methods bind sliders and buttons to parameters,
 * report each binding to the single `parameterLinks` and use the tree's undo manager. The
 * destructor lets go of the typefaces, the tooltip window and the stored slider links before the
 * members are destroyed.
 */
#include "editor/SharedInterface.h"

#include "core/processor/OmbrexAudioProcessor.h"
#include "editor/look/Palette.h"

SharedInterface::SharedInterface (OmbrexAudioProcessor& processorToUse,
                                  juce::AudioProcessorValueTreeState& parameterStateToUse)
    : processor (&processorToUse), parameterState (&parameterStateToUse)
{
    for (int role = 0; role < numFontRoles; ++role)
    {
        const auto& font = embeddedFontFor (role);
        typefaces[(size_t) role] = juce::Typeface::createSystemTypefaceFor (font.data, font.size);
    }
}

SharedInterface::~SharedInterface()
{
    for (auto& typeface : typefaces)
        typeface = nullptr;

    tooltip.reset();
    // Clearing here ends every stored slider binding while `parameterLinks`, which the links were
    // handed, still exists.
    sliderLinks.clear();
}

juce::Font SharedInterface::fontByRole (int role, float height) const
{
    // Any role outside 0..numFontRoles-1 falls back to the Regular slot, so both -1 and
    // numFontRoles give the Regular typeface.
    const auto slot = role >= 0 && role < numFontRoles && role != fontRegular ? role : (int) fontRegular;
    return fontOf (typefaces[(size_t) slot], height);
}

SliderLink& SharedInterface::attachSlider (const juce::String& parameterId, juce::Slider& slider)
{
    // The reference points into the `unique_ptr`'s target, not the vector, so it stays valid when
    // the vector grows and only ends when `sliderLinks` is cleared.
    sliderLinks.push_back (linkSlider (parameterId, slider));
    return *sliderLinks.back();
}

std::unique_ptr<SliderLink> SharedInterface::linkSlider (const juce::String& parameterId, juce::Slider& slider)
{
    return std::make_unique<SliderLink> (parameterLinks, parameterState->getParameter (parameterId), slider,
                                         parameterState->undoManager);
}

std::unique_ptr<ButtonLink> SharedInterface::linkButton (const juce::String& parameterId, juce::Button& button)
{
    return std::make_unique<ButtonLink> (parameterLinks, parameterState->getParameter (parameterId), button,
                                         parameterState->undoManager);
}

int SharedInterface::panelColour() const noexcept { return clampedPanelColour (processor->globalSettings.panelColor); }
