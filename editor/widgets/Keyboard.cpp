/*
 * Turns pointer input into notes on a shared MIDI keyboard state, plus per-channel bend, slide and
 * pressure sent to listeners, and paints a scrollable, zoomable strip of 128 keys. A press in the
 * top 2 u starts a scroll gesture; a press below that adds a Touch. Drags and releases go first to
 * the scroll gesture if one is active, otherwise to the newest Touch of the same input source. The
 * state's note callbacks only write the atomic noteChannels and dirty. The timer turns dirty into
 * a repaint and runs scroll inertia. resized and dragScroll keep unit, keyWidth, scroll and
 * maxScroll in step for the geometry functions.
 */
#include "editor/widgets/Keyboard.h"

#include "editor/widgets/KeyboardGeometry.h"

namespace vl
{
namespace
{
// About 30 ticks a second drive both the scroll inertia and the repaint after note changes.
constexpr int tickMs = 33;

// Both ends are excluded, so a source reporting exactly 0 or 1 sends no pressure messages.
bool isPressure (float pressure) noexcept
{
    return pressure > 0.0f && pressure < 1.0f;
}
} // namespace

Keyboard::Keyboard (juce::MidiKeyboardState& state) : keyboardState (state)
{
    // The keyboard paints the button's word itself: the button only takes clicks.
    latchButton.setClickingTogglesState (true);
    // The button stays clickable and laid out at the left of the top bar; paintTopBar draws its
    // word inside the button's bounds.
    latchButton.setAlpha (0.0f);
    latchButton.addListener (this);
    addAndMakeVisible (latchButton);

    keyboardState.addListener (this);
    startTimer (tickMs);
}

Keyboard::~Keyboard()
{
    keyboardState.removeListener (this);
}

void Keyboard::setUnit (float newUnit)
{
    unit = newUnit;
    // Recomputes the key width, scroll range and button bounds for the new unit, and clamps the
    // scroll into the new range.
    resized();
    repaint();
}

int Keyboard::channelOfNote (int note) const noexcept
{
    // A note outside 0..127 reads as channel 0, the same as a note that is off.
    return juce::isPositiveAndBelow (note, keyboard::numNotes) ? noteChannels[(size_t) note].load() : 0;
}

bool Keyboard::isSounding (int note) const
{
    // channelMask covers all 16 channels, so a note counts as sounding whatever channel switched
    // it on, including notes played into the state by something other than this keyboard.
    return keyboardState.isNoteOnForChannels (channelMask, note);
}

float Keyboard::latchRight() const
{
    return (float) latchButton.getRight();
}

void Keyboard::resized()
{
    keyWidth = keyboard::keyWidthFor (unit);
    maxScroll = keyboard::maximumScroll (keyWidth, (float) getWidth());
    // The first layout puts note 48 at the left edge; later layouts only clamp the existing
    // scroll. Example: u = 9 gives k = 34.56, and W = 600 gives maxScroll 3823.68 and a first
    // scroll of 1658.88.
    scroll = scrollPlaced ? juce::jlimit (0.0f, maxScroll, scroll) : keyboard::initialScroll (keyWidth, maxScroll);
    scrollPlaced = true;

    latchButton.setBounds (juce::roundToInt (0.25f * unit), 0, juce::roundToInt (3.5f * unit),
                           juce::roundToInt (2.0f * unit));
}

//==============================================================================
void Keyboard::mouseDown (const juce::MouseEvent& e)
{
    // The top 2 u is the scroll bar; everything below it is keys.
    if ((float) e.y < 2.0f * unit)
        pressTopBar ((float) e.x, (float) e.y);
    else
        pressKey (e, e.x, e.y);
}

void Keyboard::pressTopBar (float x, float y)
{
    const auto track = keyboard::scrollTrack ((float) getWidth(), latchRight(), unit, keyWidth, scroll, maxScroll);

    gesture.dragging = true;
    gesture.velocity = 0.0f;
    gesture.inertia = false;
    gesture.pressX = x;
    gesture.pressY = y;
    gesture.keyWidthAtPress = keyWidth;
    // The fractional key under the press. draggedScroll uses it to keep that key under the pointer
    // while zooming changes the key width.
    gesture.keyAtPress = keyWidth > 0.0f ? (x + scroll) / keyWidth : 0.0f;

    // A press on the thumb only starts the drag. A press elsewhere on the bar first jumps the
    // thumb's centre to the press.
    if (! track.isOnThumb (x))
    {
        scroll = keyboard::jumpedScroll (x, track, scroll, maxScroll);
        repaint();
    }
}

void Keyboard::pressKey (const juce::MouseEvent& e, int x, int y)
{
    const auto note = keyboard::noteUnder ((float) x, scroll, keyWidth);

    // noteUnder clamps to 0..127, so it returns -1 only when the key width is not positive.
    if (note < 0)
        return;

    if (isSounding (note))
    {
        // A press on a sounding key takes it back; one this keyboard does not hold stays.
        for (auto t = touches.rbegin(); t != touches.rend(); ++t)
        {
            if (t->note == note)
            {
                // std::next(t).base() turns the reverse iterator into the forward iterator of the
                // same element.
                release (std::next (t).base());
                break;
            }
        }
    }
    else
    {
        // Channels rotate through 2..11, so up to ten touches each get a channel of their own.
        // With nextChannel starting at 1, the first touch plays on channel 2.
        nextChannel = keyboard::nextTouchChannel (nextChannel);

        Touch touch { e.source };
        touch.note = note;
        touch.channel = nextChannel;
        // Example: u = 9 and H = 100 leave a key area of 82. A press at y = 59 gives velocity 1 -
        // 41/82 = 0.5.
        touch.velocity = keyboard::pressVelocity ((float) y, unit, (float) getHeight());
        touch.pressure = e.pressure;
        touches.push_back (touch);

        // Before the note-on, the channel's bend is reset both for the drawn marks and, with a
        // centre value of 8192, for listeners. So a channel reused from an earlier touch starts
        // unbent.
        channelBends[(size_t) touch.channel - 1] = 0.0f;
        listeners.call ([&] (Listener& l) { l.keyboardPitchBend (touch.channel, 8192); });
        keyboardState.noteOn (touch.channel, note, touch.velocity);

        if (isPressure (e.pressure))
            listeners.call ([&] (Listener& l) { l.keyboardPressure (touch.channel, note, e.pressure); });
    }

    repaint();
}

void Keyboard::mouseDrag (const juce::MouseEvent& e)
{
    // A drag that began in the top bar stays a scroll gesture until mouseUp, even when the pointer
    // moves over the keys.
    if (gesture.dragging)
    {
        dragScroll (e);
        return;
    }

    const auto touch = latestTouchOf (e.source);

    // A source with no touch does nothing here, for example one whose press took a key back.
    if (touch != touches.end())
        dragTouch (e, *touch);
}

void Keyboard::dragScroll (const juce::MouseEvent& e)
{
    const auto halfDeadZone = 0.5f * unit;
    const auto rawDx = (float) e.x - gesture.pressX;
    const auto rawDy = gesture.pressY - (float) e.y;

    // Nothing moves until the pointer leaves a square 1 u wide around the press, so a tap on the
    // bar neither scrolls nor zooms.
    if (std::abs (rawDx) <= halfDeadZone && std::abs (rawDy) <= halfDeadZone)
        return;

    const auto dx = keyboard::outsideDeadZone (rawDx, halfDeadZone);
    const auto dy = keyboard::outsideDeadZone (rawDy, halfDeadZone);
    const auto width = (float) getWidth();

    // dy is positive upwards, so dragging up widens the keys. Example: 50 px beyond the dead zone
    // doubles the width at press, held within 2 u..8 u.
    keyWidth = keyboard::zoomedKeyWidth (gesture.keyWidthAtPress, dy, unit);
    maxScroll = keyboard::maximumScroll (keyWidth, width);

    const auto track = keyboard::scrollTrack (width, latchRight(), unit, keyWidth, scroll, maxScroll);
    const auto newScroll = keyboard::draggedScroll (gesture.keyAtPress, keyWidth, gesture.pressX, dx, track, maxScroll);
    // The change per drag event is kept so mouseUp can decide whether a flick continues with
    // inertia.
    gesture.velocity = newScroll - scroll;
    scroll = newScroll;
    repaint();
}

void Keyboard::dragTouch (const juce::MouseEvent& e, Touch& touch)
{
    const auto pressY = e.getMouseDownY();
    // One step per pixel upwards from the press. Example: 30 px up gives 30; dragging down gives
    // 0.
    const auto slide = keyboard::slideValue (pressY, e.y);
    listeners.call ([&] (Listener& l) { l.keyboardSlide (touch.channel, slide); });

    // Pressure is resent only when it moves by more than 0.002, which cuts repeated messages.
    if (isPressure (e.pressure) && std::abs (e.pressure - touch.pressure) > 0.002f)
    {
        touch.pressure = e.pressure;
        listeners.call ([&] (Listener& l) { l.keyboardPressure (touch.channel, touch.note, touch.pressure); });
    }

    // Bend is measured from the press x. Example: u = 9, k = 34.56 and a drag of 43.56 px give
    // (43.56 - 9) / 34.56 = 1 semitone.
    touch.bend = keyboard::bendSemitones ((float) (e.x - e.getMouseDownX()), unit, keyWidth);
    channelBends[(size_t) touch.channel - 1] = touch.bend;

    // Example: with the default range of 48, a bend of 1 semitone gives round(170.67) + 8192 =
    // 8363.
    const auto value = keyboard::pitchBendValue (touch.bend, pitchBendRange);
    listeners.call ([&] (Listener& l) { l.keyboardPitchBend (touch.channel, value); });
    repaint();
}

void Keyboard::mouseUp (const juce::MouseEvent& e)
{
    if (gesture.dragging)
    {
        gesture.dragging = false;
        // The flick continues only if the last step moved more than 0.1 px. Otherwise the velocity
        // is cleared, so the timer leaves the scroll alone.
        gesture.inertia = std::abs (gesture.velocity) > 0.1f;

        if (! gesture.inertia)
            gesture.velocity = 0.0f;

        return;
    }

    // With LATCH on, lifting the pointer keeps the note. It ends when its key is pressed again or
    // when LATCH is turned off.
    if (isLatched())
        return;

    const auto touch = latestTouchOf (e.source);

    if (touch != touches.end())
        release (touch);
}

void Keyboard::release (std::vector<Touch>::iterator touch)
{
    // The note-off comes before erase, because erase invalidates this iterator and the ones after
    // it.
    keyboardState.noteOff (touch->channel, touch->note, 1.0f);
    touches.erase (touch);
    repaint();
}

std::vector<Keyboard::Touch>::iterator Keyboard::latestTouchOf (const juce::MouseInputSource& source)
{
    // With LATCH on one source may hold several keys; its drags and releases go to the newest.
    for (auto t = touches.rbegin(); t != touches.rend(); ++t)
        if (t->source == source)
            return std::next (t).base();

    return touches.end();
}

void Keyboard::buttonClicked (juce::Button* button)
{
    if (button != &latchButton)
        return;

    // Turning LATCH off releases every touch, even one whose pointer is still down. Turning it on
    // changes only the paint.
    if (! latchButton.getToggleState())
    {
        for (const auto& touch : touches)
            keyboardState.noteOff (touch.channel, touch.note, 1.0f);

        touches.clear();
    }

    repaint();
}

//==============================================================================
void Keyboard::handleNoteOn (juce::MidiKeyboardState*, int midiChannel, int note, float)
{
    // This may run on the audio thread, so it only stores atomics; the range check guards the
    // array.
    if (juce::isPositiveAndBelow (note, keyboard::numNotes))
        noteChannels[(size_t) note] = midiChannel;

    // dirty lets the timer repaint on the message thread.
    dirty = true;
}

void Keyboard::handleNoteOff (juce::MidiKeyboardState*, int, int note, float)
{
    if (juce::isPositiveAndBelow (note, keyboard::numNotes))
        noteChannels[(size_t) note] = 0;

    dirty = true;
}

void Keyboard::timerCallback()
{
    if (gesture.inertia)
    {
        // Each tick the velocity decays by 0.92 and is added to the scroll. Example: a velocity of
        // 1 falls below 0.1 after 28 ticks, unless an end is reached first.
        const auto step = keyboard::inertiaStep (scroll, gesture.velocity, maxScroll);
        scroll = step.scroll;
        gesture.velocity = step.velocity;
        gesture.inertia = step.running;
        repaint();
    }

    // Because && short-circuits, a hidden keyboard never clears dirty, so it repaints on the first
    // tick after it shows again.
    if (isShowing() && dirty.exchange (false))
        repaint();

    // tick runs on every timer callback, after the inertia step and the repaint check.
    tick();
}

//==============================================================================
void Keyboard::paint (juce::Graphics& g)
{
    paintTopBar (g);
    paintKeys (g);
}

void Keyboard::paintTopBar (juce::Graphics& g)
{
    const auto u = unit;
    const auto width = (float) getWidth();
    // The same track computation as in pressTopBar, so the drawn thumb matches the thumb that
    // presses are tested against.
    const auto track = keyboard::scrollTrack (width, latchRight(), u, keyWidth, scroll, maxScroll);

    g.setColour (colours.topBar);
    g.fillRect (0.0f, 0.0f, width, 2.0f * u);

    g.setColour (colours.thumb.withAlpha (juce::jlimit (0.0f, 1.0f, colours.thumbAlpha)));
    // The thumb is 1.4 u tall, inset 0.3 u from the top of the 2 u bar, with fully rounded ends.
    g.fillRoundedRectangle (track.thumbLeft, 0.3f * u, track.thumbWidth, 1.4f * u, 0.7f * u);

    const auto centre = track.thumbLeft + track.thumbWidth * 0.5f;
    g.setColour (colours.thumb.withAlpha ((juce::uint8) 0x99));

    for (const auto x : { centre - 0.3f * u, centre + 0.3f * u })
        g.drawLine (x, 0.55f * u, x, 2.0f * u - 0.55f * u, 0.1f * u);

    g.setColour (colours.text.withAlpha (isLatched() ? 1.0f : 0.5f));
    g.setFont (u);
    g.drawText ("LATCH", latchButton.getBounds(), juce::Justification::centred, false);
}

void Keyboard::paintKeys (juce::Graphics& g)
{
    const auto u = unit;
    const auto k = keyWidth;
    const auto height = (float) getHeight();
    // Only notes in view are painted. With no key width the span is empty, so the loop does not
    // run.
    const auto notes = keyboard::visibleNotes (scroll, k, (float) getWidth());
    const auto whiteKey = colours.whiteKey.withAlpha (juce::jlimit (0.0f, 1.0f, colours.whiteKeyAlpha));

    for (int note = notes.first; note <= notes.last; ++note)
    {
        const auto left = (float) note * k - scroll;
        const auto centre = left + k * 0.5f;
        const auto sounding = isSounding (note);

        juce::Path key;
        // An inset of 0.25 u on each side leaves 0.5 u gaps between keys, and a corner radius of
        // half the key width gives pill ends.
        key.addRoundedRectangle (left + 0.25f * u, 2.25f * u, k - 0.5f * u, height - 2.5f * u, (k - 0.5f * u) * 0.5f);
        g.setColour (keyboard::isBlackKey (note) ? colours.blackKey : whiteKey);
        g.fillPath (key);

        g.setColour (sounding ? colours.activeKey : colours.idleLine);
        g.drawLine (centre, 4.0f * u, centre, height - 2.0f * u, 0.2f * u);

        if (sounding)
            g.strokePath (key, juce::PathStrokeType (0.2f * u, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

        // octaveLabel returns text only for C keys.
        if (const auto label = keyboard::octaveLabel (note); label.isNotEmpty())
        {
            g.setColour (colours.text);
            g.setFont (1.2f * u);
            g.drawText (label, juce::Rectangle<float> (left, height - 2.5f * u, k, 2.5f * u),
                        juce::Justification::centred, false);
        }
    }

    // Bend marks, drawn over the keys.
    g.setColour (colours.activeKey);

    for (int note = notes.first; note <= notes.last; ++note)
    {
        const auto channel = channelOfNote (note);

        // channelOfNote gives the channel that last switched the note on. Any channel outside
        // 1..16, including 0 for off, would index outside channelBends, so it is skipped.
        if (channel < 1 || channel > 16 || ! isSounding (note))
            continue;

        const auto bend = channelBends[(size_t) channel - 1];

        // Bends under 0.01 semitone get no mark.
        if (std::abs (bend) < 0.01f)
            continue;

        const auto centre = (float) note * k - scroll + k * 0.5f;
        const auto y = 2.0f * u + (height - 2.0f * u) * 0.5f;
        // The mark's length is the bend times the key width, so a 1-semitone bend reaches the next
        // key's centre and ends in a dot 0.7 u across.
        const auto end = centre + k * bend;
        g.drawLine (centre, y, end, y, 0.25f * u);
        g.fillEllipse (end - 0.35f * u, y - 0.35f * u, 0.7f * u, 0.7f * u);
    }
}
} // namespace vl
