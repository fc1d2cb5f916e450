#pragma once

#include "presets/browser/BrowserColours.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The status line of the download panel: the text as given, except that the translation of
    "Downloading" becomes the translation of "Unarchiving" once finished, and otherwise gets
    two spaces and the progress in percent ("Downloading  42%"). */
juce::String downloadStatusText (const juce::String& text, float progress, bool finished);

/** Where the browser puts the download panel: (30r, 15r, 40r, 15r), r being the browser's
    layout unit rounded to the nearest integer. */
juce::Rectangle<int> downloadPanelBounds (float browserUnit);

/** The small panel the browser shows over itself while the factory content downloads: a
    title, the status line and a progress bar. */
class vl_PresetManagerDownloadPanel : public juce::Component
{
public:
    vl_PresetManagerDownloadPanel();

    /** Takes the browser's layout unit. */
    void setUnit (float newUnit);

    /** Sets the status line (downloadStatusText) and the bar's share (0..1), and repaints. */
    void updateDownloadStatus (const juce::String& text, float newProgress, bool finished);

    void paint (juce::Graphics& g) override;

    float getUnit() const noexcept { return unit; }
    const juce::String& getStatusText() const noexcept { return statusText; }
    float getProgress() const noexcept { return progress; }

    /** The browser's colours the panel paints with (its panel, text, dim text and accent). */
    vl::BrowserColours colours;

private:
    float unit = 9.0f;
    juce::String statusText { "CONTACTING SERVER" };
    float progress = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (vl_PresetManagerDownloadPanel)
};
