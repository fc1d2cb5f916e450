#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <vector>

class ParameterLink;

/** The links of one editor: on the message thread, a few dozen times a second, hands each
    link the value another thread gave its parameter since. One per SharedInterface. */
class ParameterLinks : private juce::Timer
{
public:
    ParameterLinks();
    ~ParameterLinks() override;

    void add (ParameterLink& link);
    void remove (ParameterLink& link);

    /** Hands every link its pending value now, as the next tick would. */
    void deliverPending();

private:
    void timerCallback() override { deliverPending(); }

    std::vector<ParameterLink*> links;

    JUCE_DECLARE_NON_COPYABLE (ParameterLinks)
};

/** Keeps a control and a parameter in step, as juce::ParameterAttachment does, except for
    changes made on another thread (a host's values on the audio thread): those are only
    noted there, in an atomic, and reach the control at the links' next tick. Posting a
    message from the audio thread, as the framework's attachment does, allocates there.
    A change made on the message thread reaches the control at once. Message thread only,
    but for the parameter's notifications. */
class ParameterLink : private juce::AudioProcessorParameter::Listener
{
public:
    /** `onChange` gets the parameter's value in its own range. */
    ParameterLink (ParameterLinks& links, juce::RangedAudioParameter& parameter, std::function<void (float)> onChange,
                   juce::UndoManager* undoManager);
    ~ParameterLink() override;

    /** Calls `onChange` with the parameter's current value. */
    void sendInitialUpdate();

    /** Values in the parameter's own range; each is sent only when it changes the parameter. */
    void setValueAsCompleteGesture (float value);
    void beginGesture();
    void setValueAsPartOfGesture (float value);
    void endGesture();

    /** Calls `onChange` when another thread changed the parameter since the last call. */
    void deliverPending();

private:
    void parameterValueChanged (int, float newValue) override;
    void parameterGestureChanged (int, bool) override {}
    void deliver (float normalisedValue);

    ParameterLinks& links;
    juce::RangedAudioParameter& parameter;
    std::function<void (float)> onChange;
    juce::UndoManager* undoManager;
    std::atomic<float> pendingValue { 0.0f };
    std::atomic<bool> pending { false };

    JUCE_DECLARE_NON_COPYABLE (ParameterLink)
};

/** A slider bound to a parameter: its range, texts, double-click value and gestures are the
    parameter's. A null parameter binds nothing. */
class SliderLink : private juce::Slider::Listener
{
public:
    SliderLink (ParameterLinks& links, juce::RangedAudioParameter* parameter, juce::Slider& slider,
                juce::UndoManager* undoManager);
    ~SliderLink() override;

private:
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

    juce::Slider& slider;
    std::unique_ptr<ParameterLink> link;
    bool ignoreCallbacks = false;

    JUCE_DECLARE_NON_COPYABLE (SliderLink)
};

/** A toggle button bound to a parameter of the values 0 (off) and 1 (on). A null parameter
    binds nothing. */
class ButtonLink : private juce::Button::Listener
{
public:
    ButtonLink (ParameterLinks& links, juce::RangedAudioParameter* parameter, juce::Button& button,
                juce::UndoManager* undoManager);
    ~ButtonLink() override;

private:
    void buttonClicked (juce::Button*) override;

    juce::Button& button;
    std::unique_ptr<ParameterLink> link;
    bool ignoreCallbacks = false;

    JUCE_DECLARE_NON_COPYABLE (ButtonLink)
};
