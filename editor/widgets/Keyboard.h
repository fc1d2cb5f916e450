#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <vector>

namespace vl
{
/** The widget set's full-range touch keyboard: all 128 MIDI notes as rounded pill keys in a
    horizontal strip, zoomed and scrolled by the bar along its top (drag sideways to scroll, up
    or down to zoom, flick for inertia), with a LATCH toggle.

    Each press plays its note into the keyboard state on a MIDI channel of its own (2 to 11 in
    turn) with a velocity from the press height; while held, a sideways drag bends it and an
    upward drag slides it, per channel in the manner of MPE, through the keyboard's listeners
    (not the keyboard state). The rules live in KeyboardGeometry.h.

    The keyboard state's callbacks may come from the audio thread: they only store atomics,
    which the message thread reads. Everything else runs on the message thread. Destroying the
    keyboard sends no note-offs: held notes stay on in the keyboard state. */
class Keyboard : public juce::Component,
                 public juce::MidiKeyboardState::Listener,
                 public juce::ChangeBroadcaster,
                 public juce::Button::Listener,
                 public juce::Timer
{
public:
    /** Hears what the keyboard plays beyond note-on and note-off. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** A touch's bend: a 14-bit value, 8192 = centre. */
        virtual void keyboardPitchBend (int midiChannel, int value) = 0;

        /** A touch's slide, 0..127. */
        virtual void keyboardSlide (int midiChannel, int value) = 0;

        /** A touch's pressure, 0..1, from a pressure-sensing source. */
        virtual void keyboardPressure (int midiChannel, int note, float pressure) = 0;
    };

    struct Colours
    {
        juce::Colour topBar { 0xff141414 };
        juce::Colour blackKey { 0xff141414 };
        juce::Colour whiteKey { 0xfff0efea };
        float whiteKeyAlpha = 0.85f;
        juce::Colour activeKey { 0xffe08428 };
        juce::Colour idleLine { 0xff98999d };
        juce::Colour text { 0xff98999d };
        juce::Colour thumb { 0xff98999d };
        float thumbAlpha = 0.6f;
    };

    explicit Keyboard (juce::MidiKeyboardState& state);
    ~Keyboard() override;

    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    /** The layout unit; the key width follows it (3.84 u). */
    void setUnit (float newUnit);
    float getUnit() const noexcept { return unit; }

    /** The bend range in semitones the pitch-bend values are scaled for. */
    void setPitchBendRange (int semitones) { pitchBendRange = semitones; }

    bool isLatched() const { return latchButton.getToggleState(); }
    juce::Button& getLatchButton() noexcept { return latchButton; }

    float getKeyWidth() const noexcept { return keyWidth; }
    float getScroll() const noexcept { return scroll; }
    float getMaximumScroll() const noexcept { return maxScroll; }
    int numTouches() const noexcept { return (int) touches.size(); }

    /** The channel that last switched a note on, 0 when it is off (as the keyboard state told). */
    int channelOfNote (int note) const noexcept;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    void handleNoteOn (juce::MidiKeyboardState* source, int midiChannel, int note, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState* source, int midiChannel, int note, float velocity) override;

    void buttonClicked (juce::Button* button) override;
    void timerCallback() override;

protected:
    /** Called at the end of every timer tick; does nothing here. */
    virtual void tick() {}

private:
    struct Touch
    {
        juce::MouseInputSource source;
        int note = 0;
        int channel = 0;
        float velocity = 1.0f;
        float bend = 0.0f;
        float pressure = 0.0f;
    };

    struct ScrollGesture
    {
        bool dragging = false;
        float pressX = 0.0f, pressY = 0.0f;
        float keyWidthAtPress = 0.0f;
        float keyAtPress = 0.0f;
        float velocity = 0.0f;
        bool inertia = false;
    };

    void pressTopBar (float x, float y);
    void pressKey (const juce::MouseEvent& e, int x, int y);
    void dragScroll (const juce::MouseEvent& e);
    void dragTouch (const juce::MouseEvent& e, Touch& touch);
    void release (std::vector<Touch>::iterator touch);
    std::vector<Touch>::iterator latestTouchOf (const juce::MouseInputSource& source);
    bool isSounding (int note) const;
    float latchRight() const;
    void paintTopBar (juce::Graphics& g);
    void paintKeys (juce::Graphics& g);

    juce::MidiKeyboardState& keyboardState;
    juce::ListenerList<Listener> listeners;
    std::vector<Touch> touches;
    const Colours colours;

    float unit = 9.0f;
    static constexpr int channelMask = 0xffff;
    int pitchBendRange = 48;
    int nextChannel = 1;

    // Written by the keyboard state's callbacks on whatever thread plays into it.
    std::array<std::atomic<int>, 128> noteChannels {};
    std::atomic<bool> dirty { false };

    // Message thread only.
    std::array<float, 16> channelBends {};

    juce::TextButton latchButton;
    float keyWidth = 0.0f;
    float maxScroll = 0.0f;
    float scroll = 0.0f;
    bool scrollPlaced = false;
    ScrollGesture gesture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Keyboard)
};
} // namespace vl
