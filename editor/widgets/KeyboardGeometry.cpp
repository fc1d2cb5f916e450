/*
 * Holds no state: each function works only on its arguments. So the widget must pass the same
 * current key width and maximum scroll to scrollTrack, jumpedScroll and draggedScroll for the
 * thumb and the view to agree.
 */
#include "editor/widgets/KeyboardGeometry.h"

#include <cmath>

namespace vl::keyboard
{
int nextTouchChannel (int previous) noexcept
{
    const auto next = previous + 1;
    // Example: 5 gives 6, 11 gives 2, and 0 gives 2, since 1 is below the range.
    return next < 2 || next > 11 ? 2 : next;
}

float pressVelocity (float y, float unit, float height) noexcept
{
    const auto keyAreaHeight = height - 2.0f * unit;

    // The negated test also catches a NaN height.
    if (! (keyAreaHeight > 0.0f))
        return 1.0f;

    // Example: u = 9, H = 100. y = 18 gives 1, y = 91 gives about 0.11, and y = 100 is clamped to
    // 0.1. A y above the key area would exceed 1 and is clamped to 1.
    return juce::jlimit (0.1f, 1.0f, 1.0f - (y - 2.0f * unit) / keyAreaHeight);
}

float outsideDeadZone (float distance, float halfWidth) noexcept
{
    if (std::abs (distance) <= halfWidth)
        return 0.0f;

    // Example: with halfWidth 4.5, 10 gives 5.5, -10 gives -5.5, and 3 gives 0.
    return distance > 0.0f ? distance - halfWidth : distance + halfWidth;
}

float bendSemitones (float dx, float unit, float keyWidth) noexcept
{
    if (! (keyWidth > 0.0f))
        return 0.0f;

    const auto beyond = outsideDeadZone (dx, unit);
    // The dead zone here is one full unit on each side, twice the half unit that
    // Keyboard::dragScroll uses.
    return beyond == 0.0f ? 0.0f : juce::jlimit (-12.0f, 12.0f, beyond / keyWidth);
}

int pitchBendValue (float semitones, int bendRange) noexcept
{
    if (bendRange <= 0)
        return 8192;

    // Example: range 48 and a bend of 12 give 2048 + 8192 = 10240. Range 2 and a bend of 12 give
    // 49152, which is clamped to 8192 and then to 16383.
    const auto offset = juce::jlimit (-8192.0f, 8192.0f, std::round (semitones * 8192.0f / (float) bendRange));
    return juce::jlimit (0, 16383, (int) offset + 8192);
}

int slideValue (int pressY, int y) noexcept
{
    return juce::jlimit (0, 127, pressY - y);
}

float keyWidthFor (float unit) noexcept
{
    return 3.84f * unit;
}

float zoomedKeyWidth (float widthAtPress, float dy, float unit) noexcept
{
    return juce::jlimit (2.0f * unit, 8.0f * unit, (1.0f + 0.02f * dy) * widthAtPress);
}

float maximumScroll (float keyWidth, float width) noexcept
{
    // Example: k = 34.56, W = 600 gives 3823.68. A view wider than all 128 keys gives 0.
    return std::max (0.0f, (float) numNotes * keyWidth - width);
}

float initialScroll (float keyWidth, float maximum) noexcept
{
    // 48 k puts note 48's left edge at x = 0.
    return juce::jlimit (0.0f, maximum, 48.0f * keyWidth);
}

int noteUnder (float x, float scroll, float keyWidth) noexcept
{
    if (! (keyWidth > 0.0f))
        return -1;

    // Clamped after truncation, so an x past the last key gives 127, and one before the first key
    // gives 0.
    return (int) juce::jlimit (0.0f, (float) (numNotes - 1), std::trunc ((x + scroll) / keyWidth));
}

ScrollTrack scrollTrack (float width, float latchRight, float unit, float keyWidth, float scroll, float maximum) noexcept
{
    ScrollTrack track;
    track.start = latchRight + 0.5f * unit;

    const auto length = width - track.start;
    // The fraction of the keyboard in view. Example: W = 600, k = 34.56, start 38.5 give 0.1356 of
    // a 561.5 track, a thumb of 76.16 and a travel of 485.34.
    const auto shown = keyWidth > 0.0f ? width / ((float) numNotes * keyWidth) : 1.0f;
    track.thumbWidth = std::max (4.0f * unit, shown * length);
    track.travel = std::max (0.0f, length - track.thumbWidth);
    track.thumbLeft = track.start + (maximum > 0.0f ? scroll / maximum * track.travel : 0.0f);
    return track;
}

float jumpedScroll (float x, const ScrollTrack& track, float scroll, float maximum) noexcept
{
    if (! (track.travel > 0.0f))
        return scroll;

    // The thumb's centre moves to x; presses beyond reach clamp to either end.
    return juce::jlimit (0.0f, maximum, (x - track.start - track.thumbWidth * 0.5f) / track.travel * maximum);
}

float draggedScroll (float keyAtPress, float keyWidth, float pressX, float dx, const ScrollTrack& track,
                     float maximum) noexcept
{
    // Scales thumb pixels to scroll pixels. Example: 3823.68 / 485.34 ≈ 7.88, so a 10 px drag
    // scrolls about 79 px. The floor of 1 avoids dividing by a tiny travel.
    const auto ratio = maximum / std::max (1.0f, track.travel);
    // With dx = 0, keyAtPress * keyWidth - pressX keeps the pressed key under pressX as the width
    // changes.
    return juce::jlimit (0.0f, maximum, keyAtPress * keyWidth - pressX + dx * ratio);
}

Inertia inertiaStep (float scroll, float velocity, float maximum) noexcept
{
    Inertia next;
    next.velocity = velocity * 0.92f;
    next.scroll = juce::jlimit (0.0f, maximum, scroll + next.velocity);
    // The scroll is clamped to exactly 0 or maximum, so reaching either end stops the inertia.
    next.running = std::abs (next.velocity) >= 0.1f && next.scroll > 0.0f && next.scroll < maximum;
    return next;
}

NoteSpan visibleNotes (float scroll, float keyWidth, float width) noexcept
{
    if (! (keyWidth > 0.0f))
        return {};

    const auto first = std::max (0.0f, std::trunc (scroll / keyWidth));
    // Uses scroll + width so that a key only partly shown at the right edge is still included.
    const auto last = std::min ((float) (numNotes - 1), std::trunc ((scroll + width) / keyWidth));
    return { (int) first, (int) last };
}

bool isBlackKey (int note) noexcept
{
    // The double modulo keeps negative notes in 0..11.
    switch (((note % 12) + 12) % 12)
    {
        case 1: case 3: case 6: case 8: case 10: return true;
        default: return false;
    }
}

juce::String octaveLabel (int note)
{
    if (note < 0 || note % 12 != 0)
        return {};

    // Example: note 60 gives "C3".
    return "C" + juce::String (note / 12 - 2);
}
} // namespace vl::keyboard
