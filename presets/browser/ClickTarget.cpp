/*
 * Makes the invisible buttons that the browser windows paint over, and tells whether one shows
 * pressed.
 */
#include "presets/browser/ClickTarget.h"

namespace vl
{
std::unique_ptr<juce::TextButton> makeClickTarget (const juce::String& componentId, juce::Button::Listener& listener)
{
    auto button = std::make_unique<juce::TextButton>();
    button->setComponentID (componentId);
    button->setAlpha (0.0f);
    button->setWantsKeyboardFocus (false);
    // The listener is not owned and must outlive the button.
    button->addListener (&listener);
    return button;
}

bool isHeldDown (const juce::Button& button)
{
    return button.isDown() && button.isMouseButtonDown();
}
} // namespace vl
