#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Gives a component keyboard focus once its fade in has ended: when it shows at full alpha.
    A grab at the start of the fade may be lost (the host's window may not hold the focus yet
    when the click that opened it arrives), so the focus is asked for again at the end. A
    component that meanwhile gave the focus to one of its own children keeps it there; one
    that was hidden again (a fade out started meanwhile) wants none. */
class FocusAfterFade : private juce::Timer
{
public:
    /** How often the fade is looked at while a request waits. */
    static constexpr int pollIntervalMs = 15;

    ~FocusAfterFade() override;

    /** Focuses the component now when its fade is over, else as soon as it is. A later
        request replaces an earlier one. */
    void request (juce::Component& component);

    bool isPending() const noexcept { return pending != nullptr; }

private:
    void timerCallback() override { focusWhenReady(); }
    void focusWhenReady();

    juce::Component::SafePointer<juce::Component> pending;
};
