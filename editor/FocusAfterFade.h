#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Gives a component keyboard focus once the desktop's animator has finished with it. A
    component faded in through a proxy image stays invisible until the fade ends, and JUCE
    ignores a focus grab on an invisible component, so grabbing at once would be lost. */
class FocusAfterFade : private juce::ChangeListener
{
public:
    FocusAfterFade();
    ~FocusAfterFade() override;

    /** Focuses the component now when it shows and no animation runs on it, else as soon as
        its animation ends with it showing. A later request replaces an earlier one. */
    void request (juce::Component& component);

    bool isPending() const noexcept { return pending != nullptr; }

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void focusWhenReady();

    juce::Component::SafePointer<juce::Component> pending;
};
