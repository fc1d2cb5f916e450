#include "editor/SharedInterface.h"

#include "core/processor/OmbrexAudioProcessor.h"
#include "editor/Palette.h"

SharedInterface::SharedInterface (OmbrexAudioProcessor& processorToUse, juce::AudioProcessorValueTreeState& parameterStateToUse)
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
    sliderAttachments.clear();
}

juce::Font SharedInterface::fontByRole (int role, float height) const
{
    const auto slot = role >= 0 && role < numFontRoles && role != fontRegular ? role : (int) fontRegular;
    return fontOf (typefaces[(size_t) slot], height);
}

juce::AudioProcessorValueTreeState::SliderAttachment& SharedInterface::attachSlider (const juce::String& parameterId, juce::Slider& slider)
{
    sliderAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (*parameterState, parameterId, slider));
    return *sliderAttachments.back();
}

int SharedInterface::panelColour() const noexcept { return clampedPanelColour (processor->globalSettings.panelColor); }
