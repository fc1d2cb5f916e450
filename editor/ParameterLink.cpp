/*
 * Connects parameters to sliders and buttons. A ParameterLink listens to one parameter: changes on
 * the message thread reach its onChange at once, others are kept in atomics and delivered by the
 * shared ParameterLinks timer 30 times a second. SliderLink and ButtonLink wrap a link; control
 * edits go to the parameter as host gestures, and parameter changes set the control while
 * ignoreCallbacks stops them coming back. Links join the collection on construction and leave it
 * on destruction, so the collection must outlive them.
 */
#include "editor/ParameterLink.h"

#include <algorithm>

namespace
{
// Quick enough to follow automation by eye, and 30 wake-ups a second for an idle editor.
constexpr int ticksPerSecond = 30;

bool onMessageThread()
{
    const auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    // Without a MessageManager the change counts as off the message thread and waits for the
    // timer.
    return manager != nullptr && manager->isThisTheMessageThread();
}

/** The parameter's range for a slider, its own conversions kept, over whatever span the
    slider gives them. */
juce::NormalisableRange<double> sliderRangeOf (const juce::RangedAudioParameter& parameter)
{
    // Each lambda below captures its own copy of this range.
    auto range = parameter.getNormalisableRange();
    // Each conversion keeps a range of its own and moves its ends: no copy per call.
    const auto over = [] (juce::NormalisableRange<float>& r, double start, double end) -> juce::NormalisableRange<float>&
    {
        r.start = (float) start;
        r.end = (float) end;
        return r;
    };

    // The lambdas are mutable because each one moves the ends of its captured copy to the slider's
    // span before converting.
    juce::NormalisableRange<double> sliderRange {
        (double) range.start, (double) range.end,
        [range, over] (double start, double end, double normalised) mutable
        { return (double) over (range, start, end).convertFrom0to1 ((float) normalised); },
        [range, over] (double start, double end, double value) mutable
        { return (double) over (range, start, end).convertTo0to1 ((float) value); },
        [range, over] (double start, double end, double value) mutable
        { return (double) over (range, start, end).snapToLegalValue ((float) value); }
    };
    sliderRange.interval = range.interval;
    sliderRange.skew = range.skew;
    sliderRange.symmetricSkew = range.symmetricSkew;
    return sliderRange;
}
} // namespace

//==============================================================================
ParameterLinks::ParameterLinks() { startTimerHz (ticksPerSecond); }

ParameterLinks::~ParameterLinks()
{
    stopTimer();
    // Every link must be destroyed before the collection.
    jassert (links.empty());
}

void ParameterLinks::add (ParameterLink& link) { links.push_back (&link); }

void ParameterLinks::remove (ParameterLink& link)
{
    // Erases every entry for this link; an absent link changes nothing.
    links.erase (std::remove (links.begin(), links.end(), &link), links.end());
}

void ParameterLinks::deliverPending()
{
    // A control's callback may add or remove links (a view opening or closing).
    for (size_t i = 0; i < links.size(); ++i)
        links[i]->deliverPending();
}

//==============================================================================
ParameterLink::ParameterLink (ParameterLinks& linksToUse, juce::RangedAudioParameter& parameterToUse,
                              std::function<void (float)> onChangeToUse, juce::UndoManager* undoManagerToUse)
    : links (linksToUse), parameter (parameterToUse), onChange (std::move (onChangeToUse)), undoManager (undoManagerToUse)
{
    links.add (*this);
    // Registered with the collection first, then with the parameter.
    parameter.addListener (this);
}

ParameterLink::~ParameterLink()
{
    parameter.removeListener (this);
    links.remove (*this);
}

// Pushes the current value through onChange without waiting for a change.
void ParameterLink::sendInitialUpdate() { deliver (parameter.getValue()); }

void ParameterLink::setValueAsCompleteGesture (float value)
{
    const auto normalised = parameter.convertTo0to1 (value);
    // A value equal to the current one opens no undo transaction and no host gesture.
    if (parameter.getValue() == normalised)
        return;

    beginGesture();
    parameter.setValueNotifyingHost (normalised);
    endGesture();
}

void ParameterLink::beginGesture()
{
    if (undoManager != nullptr)
        undoManager->beginNewTransaction();

    parameter.beginChangeGesture();
}

void ParameterLink::setValueAsPartOfGesture (float value)
{
    const auto normalised = parameter.convertTo0to1 (value);
    if (parameter.getValue() != normalised)
        parameter.setValueNotifyingHost (normalised);
}

void ParameterLink::endGesture() { parameter.endChangeGesture(); }

void ParameterLink::deliverPending()
{
    // exchange reads and clears the flag in one step; a value stored after it sets the flag again
    // for the next tick.
    if (pending.exchange (false))
        deliver (pendingValue.load());
}

void ParameterLink::parameterValueChanged (int, float newValue)
{
    if (onMessageThread())
    {
        // Cleared so an older value from another thread is not delivered over this one.
        pending = false;
        deliver (newValue);
        return;
    }

    // The value is stored before the flag, so a tick that sees the flag finds the value.
    pendingValue = newValue;
    pending = true;
}

void ParameterLink::deliver (float normalisedValue)
{
    if (onChange != nullptr)
        onChange (parameter.convertFrom0to1 (normalisedValue));
}

//==============================================================================
SliderLink::SliderLink (ParameterLinks& links, juce::RangedAudioParameter* parameter, juce::Slider& sliderToUse,
                        juce::UndoManager* undoManager)
    : slider (sliderToUse)
{
    // With no parameter there is no link, no listener and no slider changes.
    if (parameter == nullptr)
        return;

    auto& p = *parameter;
    slider.valueFromTextFunction = [&p] (const juce::String& text)
    {
        // Typed text is parsed by the parameter's own text conversion.
        return (double) p.convertFrom0to1 (p.getValueForText (text));
    };
    slider.textFromValueFunction = [&p] (double value) { return p.getText (p.convertTo0to1 ((float) value), 0); };
    slider.setDoubleClickReturnValue (true, p.convertFrom0to1 (p.getDefaultValue()));
    slider.setNormalisableRange (sliderRangeOf (p));

    link = std::make_unique<ParameterLink> (links, p, [this] (float value)
    {
        const juce::ScopedValueSetter<bool> fromTheParameter (ignoreCallbacks, true);
        // The flag stays set during setValue, so sliderValueChanged does not write the value back.
        slider.setValue (value, juce::sendNotificationSync);
    }, undoManager);
    link->sendInitialUpdate();
    // Run once even if the initial value matched the slider's and setValue sent nothing.
    slider.valueChanged();
    slider.addListener (this);
}

SliderLink::~SliderLink()
{
    if (link != nullptr)
        slider.removeListener (this);
}

void SliderLink::sliderValueChanged (juce::Slider*)
{
    // A drag's values land between the begin and end gestures that the drag callbacks open and
    // close.
    if (! ignoreCallbacks)
        link->setValueAsPartOfGesture ((float) slider.getValue());
}

void SliderLink::sliderDragStarted (juce::Slider*) { link->beginGesture(); }

void SliderLink::sliderDragEnded (juce::Slider*) { link->endGesture(); }

//==============================================================================
ButtonLink::ButtonLink (ParameterLinks& links, juce::RangedAudioParameter* parameter, juce::Button& buttonToUse,
                        juce::UndoManager* undoManager)
    : button (buttonToUse)
{
    if (parameter == nullptr)
        return;

    link = std::make_unique<ParameterLink> (links, *parameter, [this] (float value)
    {
        const juce::ScopedValueSetter<bool> fromTheParameter (ignoreCallbacks, true);
        // Any value of 0.5 or more shows the button on.
        button.setToggleState (value >= 0.5f, juce::sendNotificationSync);
    }, undoManager);
    link->sendInitialUpdate();
    button.addListener (this);
}

ButtonLink::~ButtonLink()
{
    if (link != nullptr)
        button.removeListener (this);
}

void ButtonLink::buttonClicked (juce::Button*)
{
    // Each click writes 1 or 0 as one complete gesture.
    if (! ignoreCallbacks)
        link->setValueAsCompleteGesture (button.getToggleState() ? 1.0f : 0.0f);
}
