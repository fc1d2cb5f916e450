/*
 * Connects the PresetClipboard interface to JUCE's system clipboard.
 */
#include "presets/library/PresetClipboard.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vl
{
void SystemPresetClipboard::copyText (const juce::String& text)
{
    juce::SystemClipboard::copyTextToClipboard (text);
}

juce::String SystemPresetClipboard::getText()
{
    return juce::SystemClipboard::getTextFromClipboard();
}
} // namespace vl
