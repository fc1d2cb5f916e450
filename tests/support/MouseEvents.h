#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <initializer_list>

namespace ombrex::test
{
/** A left-button mouse event on `target` at `position`, pressed at `downAt` (both in the
    target's coordinates), as the framework delivers it there. */
inline juce::MouseEvent mouseAt (juce::Component& target, juce::Point<float> position, juce::Point<float> downAt,
                                 int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position,
             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
             0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &target, &target, now, downAt, now, clicks, position != downAt };
}

/** The same, pressed where it is. */
inline juce::MouseEvent mouseAt (juce::Component& target, juce::Point<float> position)
{
    return mouseAt (target, position, position);
}

/** A drag gesture as the framework delivers it: down at the first point, moves through the
    others, up at the last. */
inline void drag (juce::Component& component, std::initializer_list<juce::Point<float>> path)
{
    auto point = path.begin();
    component.mouseDown (mouseAt (component, *point));
    for (++point; point != path.end(); ++point)
        component.mouseDrag (mouseAt (component, *point));
    component.mouseUp (mouseAt (component, *(path.end() - 1)));
}
} // namespace ombrex::test
