#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <vector>

class SharedInterface;

/** Where the keys of the on-screen keyboard lie, in pixels: 19 white keys from F across the
    inner area (the component inset by 0.9 units), with black keys on the boundaries that
    have one. */
struct KeyboardGeometry
{
    static constexpr int numWhiteKeys = 19;
    static constexpr int lowestNote = 41; // F at octave offset 0

    float unit, width, height;

    float innerWidth() const noexcept;
    float innerHeight() const noexcept;
    float keyPitch() const noexcept;
    float whiteKeyLeft (int whiteKey) const noexcept;
    float boundaryAfter (int whiteKey) const noexcept;

    /** The note under a point at an octave offset, or -1: white keys in the lower half
        (the index clamped into the keyboard), black keys only in the upper half, nothing
        outside the inner area grown by 0.3 units or on a keyboard too narrow for keys. */
    int noteAt (juce::Point<float> position, int octave) const noexcept;
};

/** The note of white key i (0..18) at an octave offset. */
int whiteKeyNote (int whiteKey, int octave) noexcept;

/** True when a black key sits on the boundary after white key i (0..17): not after B or E. */
bool hasBlackKeyAfter (int whiteKey) noexcept;

/** The panel's playable keyboard: each key a body with a small square cap that sinks while
    the note sounds. It plays on MIDI channel 2 (velocity 0.787) through the processor's
    keyboard state, which the block processing merges into the incoming MIDI. Latched, a
    click toggles a note on or off; otherwise a note sounds while it is held, sliding across
    keys plays legato steps, and each touch holds its own note. */
class ChickletKeyboard : public juce::Component,
                         private juce::Timer
{
public:
    static constexpr int midiChannel = 2;
    static constexpr float velocity = 0.787f;

    ChickletKeyboard (SharedInterface& shared, juce::MidiKeyboardState& keyboardState);
    ~ChickletKeyboard() override;

    /** The editor keeps it within -2..2. */
    void setOctaveOffset (int octave) noexcept { octaveOffset = octave; }
    int getOctaveOffset() const noexcept { return octaveOffset; }

    void setLatched (bool shouldLatch) noexcept { latched = shouldLatch; }
    bool isLatched() const noexcept { return latched; }

    /** The notes toggled on in latched mode, in the order they were added. */
    const std::vector<int>& getLatchedNotes() const noexcept { return latchedNotes; }

    /** Sends a note-off for every latched note, in list order, empties the list, repaints. */
    void releaseLatchedNotes();

    KeyboardGeometry geometry() const noexcept;

    /** What a press, a drag and a release of one mouse source (one touch) do; the mouse
        handlers pass the event's source index and position. */
    void pressAt (int source, juce::Point<float> position);
    void dragTo (int source, juce::Point<float> position);
    void releaseSource (int source);

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

private:
    void timerCallback() override;

    bool isHeld (int note) const noexcept;
    bool isPressed (int note) const;
    void hold (int source, int note);
    void release (int source);
    void sendNoteOn (int note);
    void sendNoteOff (int note);

    const juce::Colour whiteKeyColour { 0xffc9cacd };
    const juce::Colour chickletColour { 0xffeee5c6 };
    const juce::Colour darkPanelBlackChickletColour { 0xff4f5054 };

    SharedInterface& shared;
    juce::MidiKeyboardState& keyboardState;
    int octaveOffset = 0;
    bool latched = false;
    juce::uint32 lastLitMask = 0;
    std::map<int, int> heldNotes; // mouse source index -> note
    std::vector<int> latchedNotes;
};
