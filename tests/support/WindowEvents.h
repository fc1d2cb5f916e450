#pragma once

#include "tests/support/MessageLoop.h"
#include "tools/host/X11Host.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <optional>

namespace ombrex::test
{
/** Waits until the framework has handled every event the X server sent a top-level window
    before the call, its focus coming or going among them. The framework reads such events
    only when more arrive, at a time no test can foresee; so the window is moved a pixel and
    back through another connection, and each move is waited for. */
inline testing::AssertionResult handleWindowEventsSoFar (juce::Component& window, host::X11Host& x)
{
    auto* peer = window.getPeer();
    if (peer == nullptr)
        return testing::AssertionFailure() << "the window is not on the desktop";

    const auto handle = (unsigned long) reinterpret_cast<std::uintptr_t> (peer->getNativeHandle());
    const auto at = window.getScreenPosition();

    for (const auto to : { at.translated (1, 0), at })
    {
        x.move (handle, to.x, to.y);
        if (auto moved = waitFor ("the window's move to " + to.toString().toStdString(),
                                  [&] { return window.getScreenPosition() == to; }); ! moved)
            return moved;
    }

    return testing::AssertionSuccess();
}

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
