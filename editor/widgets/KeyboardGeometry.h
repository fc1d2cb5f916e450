#pragma once

#include <juce_core/juce_core.h>

/** The rules of vl::Keyboard, the strip keyboard, as plain functions of its sizes and
    positions (pixels, u = the layout unit, k = the key width, s = the scroll offset, W and H
    the widget's size). Every division is guarded: a zero or negative size gives the answer
    that changes nothing instead of an infinity. */
namespace vl::keyboard
{
constexpr int numNotes = 128;

/** The MIDI channel of the next touch: one above the last, from 2 to 11 and then 2 again. */
int nextTouchChannel (int previous) noexcept;

/** A press's velocity from its height in the key area (which starts at 2u): 1 at the top,
    falling to 0.1 at and below the lowest tenth; 1 when the key area has no height. */
float pressVelocity (float y, float unit, float height) noexcept;

/** A distance with a dead zone around 0: within ±halfWidth it is 0, beyond it is reduced by
    halfWidth towards 0. */
float outsideDeadZone (float distance, float halfWidth) noexcept;

/** The bend of a held key dragged sideways by dx: 0 within one unit, then one semitone per key
    width beyond it, limited to ±12. */
float bendSemitones (float dx, float unit, float keyWidth) noexcept;

/** The 14-bit pitch-bend value of a bend (8192 = centre) for a bend range in semitones;
    centre when the range is 0 or less. */
int pitchBendValue (float semitones, int bendRange) noexcept;

/** The slide value of a held key dragged upwards from pressY to y: one step per pixel, 0..127. */
int slideValue (int pressY, int y) noexcept;

/** The key width at a layout unit: 3.84 u. */
float keyWidthFor (float unit) noexcept;

/** The key width while zooming: (1 + 0.02 dy) times the width at the press, held within
    2u..8u. */
float zoomedKeyWidth (float widthAtPress, float dy, float unit) noexcept;

/** The largest scroll offset: max(0, 128 k - W). */
float maximumScroll (float keyWidth, float width) noexcept;

/** Where the view starts: note 48 at the left edge, as far as the scroll allows. */
float initialScroll (float keyWidth, float maximum) noexcept;

/** The note under an x position, 0..127; -1 when the keys have no width. */
int noteUnder (float x, float scroll, float keyWidth) noexcept;

/** The scroll track in the top bar, right of the LATCH button. */
struct ScrollTrack
{
    float start = 0.0f;        ///< g: the LATCH button's right edge + 0.5 u
    float thumbWidth = 0.0f;   ///< max(4u, (W / 128k) (W - g))
    float travel = 0.0f;       ///< W - g - thumb width, not below 0
    float thumbLeft = 0.0f;    ///< g + (s / maximum) travel; g when nothing scrolls

    bool isOnThumb (float x) const noexcept { return x >= thumbLeft && x <= thumbLeft + thumbWidth; }
};

ScrollTrack scrollTrack (float width, float latchRight, float unit, float keyWidth, float scroll, float maximum) noexcept;

/** The scroll after a press on the track beside the thumb, which jumps the thumb's centre to
    the press; unchanged when the thumb cannot travel. */
float jumpedScroll (float x, const ScrollTrack& track, float scroll, float maximum) noexcept;

/** The scroll while dragging in the top bar: the key under the press stays under it as the
    keys zoom, and a sideways drag of dx moves the view as the thumb would move. */
float draggedScroll (float keyAtPress, float keyWidth, float pressX, float dx, const ScrollTrack& track,
                     float maximum) noexcept;

/** One tick of the scroll's inertia after a flick. */
struct Inertia
{
    float scroll = 0.0f;
    float velocity = 0.0f;
    bool running = false;   ///< false once the velocity is below 0.1 or the scroll at an end
};

Inertia inertiaStep (float scroll, float velocity, float maximum) noexcept;

/** The notes at least partly in view, first to last (both included); none (last < first) when
    the keys have no width. */
struct NoteSpan
{
    int first = 0;
    int last = -1;
};

NoteSpan visibleNotes (float scroll, float keyWidth, float width) noexcept;

bool isBlackKey (int note) noexcept;

/** The label of a C key: "C-2" for note 0 up to "C8" for note 120; empty for other notes. */
juce::String octaveLabel (int note);
} // namespace vl::keyboard
