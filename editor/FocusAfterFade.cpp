#include "editor/FocusAfterFade.h"

FocusAfterFade::FocusAfterFade() { juce::Desktop::getInstance().getAnimator().addChangeListener (this); }

FocusAfterFade::~FocusAfterFade() { juce::Desktop::getInstance().getAnimator().removeChangeListener (this); }

void FocusAfterFade::request (juce::Component& component)
{
    pending = &component;
    focusWhenReady();
}

void FocusAfterFade::changeListenerCallback (juce::ChangeBroadcaster*) { focusWhenReady(); }

void FocusAfterFade::focusWhenReady()
{
    auto* component = pending.getComponent();

    if (component == nullptr || juce::Desktop::getInstance().getAnimator().isAnimating (component))
        return;

    pending = nullptr;

    // A fade that ended hidden (a fade-out started meanwhile) wants no focus.
    if (component->isShowing())
        component->grabKeyboardFocus();
}
