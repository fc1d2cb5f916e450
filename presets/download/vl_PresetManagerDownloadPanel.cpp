/*
 * Builds the status text and the panel's layout rectangle, and paints the title, status line and
 * progress bar scaled by the browser's unit.
 */
#include "presets/download/vl_PresetManagerDownloadPanel.h"

juce::String downloadStatusText (const juce::String& text, float progress, bool finished)
{
    // The text is compared with the translated word, so it must match the translation used in the
    // manager's report() calls.
    if (text != TRANS ("Downloading"))
        return text;

    if (finished)
        return TRANS ("Unarchiving");

    return text + "  " + juce::String (juce::roundToInt (progress * 100.0f)) + "%";
}

juce::Rectangle<int> downloadPanelBounds (float browserUnit)
{
    // The unit is rounded before it is multiplied, so a unit of 9.4 gives r = 9 and bounds (270,
    // 135, 360, 135).
    const auto r = juce::roundToInt (browserUnit);
    return { 30 * r, 15 * r, 40 * r, 15 * r };
}

vl_PresetManagerDownloadPanel::vl_PresetManagerDownloadPanel() = default;

void vl_PresetManagerDownloadPanel::setUnit (float newUnit)
{
    unit = newUnit;
    repaint();
}

void vl_PresetManagerDownloadPanel::updateDownloadStatus (const juce::String& text, float newProgress, bool finished)
{
    statusText = downloadStatusText (text, newProgress, finished);
    progress = juce::jlimit (0.0f, 1.0f, newProgress);
    repaint();
}

void vl_PresetManagerDownloadPanel::paint (juce::Graphics& g)
{
    const auto u = unit;
    const auto width = getWidth();
    const auto height = getHeight();

    g.setColour (colours.panel);
    g.fillRoundedRectangle (getLocalBounds().toFloat().reduced (0.2f * u), 1.25f * u);

    g.setColour (colours.text);
    g.setFont (1.5f * u);
    g.drawText (TRANS ("Downloading Factory Presets"), 0, (int) (2.0f * u), width, height, juce::Justification::centredTop,
                true);

    g.setColour (colours.dimText);
    g.setFont (1.25f * u);
    g.drawText (statusText, 0, (int) (6.0f * u), width, height, juce::Justification::centredTop, true);

    // A faint track spanning the full width of the bar, 5u to 35u, lies under the filled part.
    g.setColour (colours.accent.withAlpha ((juce::uint8) 0x40));
    g.drawLine (5.0f * u, 10.0f * u, 35.0f * u, 10.0f * u, 0.2f * u);

    g.setColour (colours.accent);
    // The filled part runs from 5u over 30u times the progress, so a progress of 0.5 ends at 20u.
    g.drawLine (5.0f * u, 10.0f * u, 5.0f * u + 30.0f * u * progress, 10.0f * u, 0.2f * u);
}
