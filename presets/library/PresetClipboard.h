#pragma once

#include <juce_core/juce_core.h>

namespace vl
{
/** Where copied settings documents go as plain text; tests keep the text themselves. */
class PresetClipboard
{
public:
    virtual ~PresetClipboard() = default;

    virtual void copyText (const juce::String& text) = 0;
    virtual juce::String getText() = 0;
};

/** The system clipboard. */
class SystemPresetClipboard final : public PresetClipboard
{
public:
    void copyText (const juce::String& text) override;
    juce::String getText() override;
};
} // namespace vl
