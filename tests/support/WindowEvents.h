#pragma once

#include "tests/support/MessageLoop.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace ombrex::test
{
/** Mouse and key events delivered as the windowing system delivers them: to the peer of the
    window a component is on. The framework's own dispatch then finds the component under
    the pointer, tracks the buttons' down state, counts multiple clicks, moves the keyboard
    focus on a press and sends keys to the focused component and up through its parents.

    After each event the message loop delivers what was posted meanwhile (as it would before
    the next event arrives): the text field's Return and Escape, for one, reach its listeners
    so. The events carry a time of their own that steps a second between separate clicks, so
    two clicks count as a double-click only through doubleClick. Message thread only. */
class WindowEvents
{
public:
    /** For the window `onScreen` is on (it must be on the desktop). */
    explicit WindowEvents (juce::Component& onScreen) : window (*onScreen.getTopLevelComponent()) {}

    /** The pointer moved onto a point of a component (its centre by default), a button held
        down still held (a drag). */
    void moveTo (juce::Component& target, std::optional<juce::Point<float>> at = {})
    {
        position = window.getLocalPoint (&target, at.value_or (target.getLocalBounds().toFloat().getCentre()));
        send();
    }

    /** The left button pressed there, and held. */
    void press (juce::Component& target, std::optional<juce::Point<float>> at = {})
    {
        moveTo (target, at);
        buttons = juce::ModifierKeys::leftButtonModifier;
        send();
    }

    /** The held button let go where the pointer is. */
    void release()
    {
        buttons = {};
        send();
    }

    void click (juce::Component& target, std::optional<juce::Point<float>> at = {})
    {
        time += 1000;
        press (target, at);
        release();
    }

    /** Two clicks a tenth of a second apart. */
    void doubleClick (juce::Component& target, std::optional<juce::Point<float>> at = {})
    {
        click (target, at);
        time += 100;
        press (target, at);
        release();
    }

    /** A key pressed and released with the focus where it is now; true when a component took it. */
    bool key (int keyCode, juce::juce_wchar character = 0, juce::ModifierKeys modifiers = {})
    {
        auto* peer = window.getPeer();
        jassert (peer != nullptr);
        juce::ModifierKeys::currentModifiers = modifiers;
        const auto taken = peer->handleKeyPress (juce::KeyPress (keyCode, modifiers, character));
        peer->handleKeyUpOrDown (false);
        juce::ModifierKeys::currentModifiers = {};
        dispatchPendingMessages();
        return taken;
    }

    /** Each character typed as its own key. */
    void type (const juce::String& text)
    {
        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
            key ((int) *p, *p);
    }

private:
    void send()
    {
        auto* peer = window.getPeer();
        jassert (peer != nullptr);
        juce::ModifierKeys::currentModifiers = buttons;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, buttons,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
        dispatchPendingMessages();
    }

    juce::Component& window;
    juce::Point<float> position;
    juce::ModifierKeys buttons;
    juce::int64 time = juce::Time::currentTimeMillis();
};
} // namespace ombrex::test
