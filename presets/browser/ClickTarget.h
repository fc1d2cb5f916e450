#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vl
{
/** The browser's and its windows' buttons: framework text buttons made invisible (alpha 0),
    which take clicks and show tooltips while their owner paints the faces. They never take
    the keyboard focus, so that keys stay with the browser or the save window's name field (a
    focused button would take Return for a click of its own). The caller adds it as a child. */
std::unique_ptr<juce::TextButton> makeClickTarget (const juce::String& componentId, juce::Button::Listener& listener);

/** Whether a click target's face shows pressed: a mouse button is held down on it. The
    button's own down state alone would also cover the flash after each click, which the
    framework clears only when the button paints itself, and at alpha 0 it never does. */
bool isHeldDown (const juce::Button& button);
} // namespace vl
