/*
 * Gives a component keyboard focus once it is visible at full alpha, polling every 15 ms while it
 * is still fading. Focus is skipped if the component is deleted, hidden or not showing, or already
 * holds focus within itself.
 */
#include "editor/FocusAfterFade.h"

FocusAfterFade::~FocusAfterFade() { stopTimer(); }

void FocusAfterFade::request (juce::Component& component)
{
    pending = &component;
    focusWhenReady();
}

void FocusAfterFade::focusWhenReady()
{
    auto* component = pending.getComponent();
    const auto hidden = component == nullptr || ! component->isVisible();

    if (! hidden && component->getAlpha() < 1.0f)
    {
        if (! isTimerRunning())
            startTimer (pollIntervalMs);
        return;
    }

    stopTimer();
    pending = nullptr;

    if (! hidden && component->isShowing() && ! component->hasKeyboardFocus (true))
        component->grabKeyboardFocus();
}
