/*
 * Checks the pure functions in vl::keyboard that the strip keyboard builds on, with no component
 * involved: the touch channel rotation, velocity from press height, bend with its dead zone and
 * octave limit, 14-bit pitch-bend values, slide, zoom limits, scrolling, the scroll bar thumb,
 * note lookup, inertia, and visible note spans with their labels. Most tests are tables of inputs
 * and exact outputs, with each row's input streamed into the failure message. The unit u is 10
 * throughout, which makes a default key 38.4 pixels wide and 128 keys 4915.2 pixels.
 */
#include "editor/widgets/KeyboardGeometry.h"

#include <gtest/gtest.h>

namespace
{
namespace kb = vl::keyboard;

// Starting from channel 1, twelve calls walk from 2 to 11 and then wrap to 2 and 3; each result is
// fed back in as the next input.
TEST (StripKeyboardRules, EachTouchTakesTheNextChannelFromTwoToEleven)
{
    int channel = 1;
    std::vector<int> channels;

    for (int i = 0; i < 12; ++i)
        channels.push_back (channel = kb::nextTouchChannel (channel));

    EXPECT_EQ (channels, (std::vector<int> { 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 2, 3 }));

    // A first channel outside the range starts the round at 2.
    EXPECT_EQ (kb::nextTouchChannel (0), 2);
    EXPECT_EQ (kb::nextTouchChannel (15), 2);
}

TEST (StripKeyboardRules, VelocityFallsWithThePressHeightToItsFloor)
{
    const auto u = 10.0f;
    const auto height = 120.0f;   // key area from 20 to 120

    struct Case
    {
        float y, velocity;
    };

    // The cases fit a linear fall over the 100-pixel key area: y = 70 is half way, giving 1 -
    // 50/100 = 0.5, and y = 80 gives 0.4; y = 115 would give 0.05 but stops at the 0.1 floor,
    // while y = 10, above the area, stays at 1.
    const Case cases[] = { { 20.0f, 1.0f }, { 10.0f, 1.0f }, { 70.0f, 0.5f }, { 80.0f, 0.4f },
                           { 110.0f, 0.1f }, { 115.0f, 0.1f }, { 120.0f, 0.1f } };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (kb::pressVelocity (c.y, u, height), c.velocity) << c.y;

    // No key area: full velocity rather than a division by zero.
    EXPECT_EQ (kb::pressVelocity (20.0f, u, 20.0f), 1.0f);
    EXPECT_EQ (kb::pressVelocity (5.0f, u, 0.0f), 1.0f);
}

TEST (StripKeyboardRules, BendHasADeadZoneOfOneUnitAndStopsAtAnOctave)
{
    const auto u = 10.0f;
    const auto k = 38.4f;

    struct Case
    {
        float dx, semitones;
    };

    // The first unit of travel, 10 pixels, bends nothing; beyond it each key width k is one
    // semitone, so 10 + 2.5k gives 2.5, and the result stops at plus or minus 12 however far the
    // drag goes.
    const Case cases[] = { { 0.0f, 0.0f }, { 9.0f, 0.0f }, { 10.0f, 0.0f }, { -10.0f, 0.0f },
                           { 10.0f + k, 1.0f }, { -10.0f - k, -1.0f }, { 10.0f + 2.5f * k, 2.5f },
                           { 10.0f + 12.0f * k, 12.0f }, { 10.0f + 40.0f * k, 12.0f }, { -5000.0f, -12.0f } };

    for (const auto& c : cases)
        EXPECT_NEAR (kb::bendSemitones (c.dx, u, k), c.semitones, 1e-5f) << c.dx;

    EXPECT_EQ (kb::bendSemitones (500.0f, u, 0.0f), 0.0f) << "no keys, no bend";
}

TEST (StripKeyboardRules, PitchBendValuesScaleWithTheRangeAndStayIn14Bits)
{
    struct Case
    {
        float semitones;
        int range, value;
    };

    // The cases fit 8192 + semitones / range * 8192, rounded and held within 0 to 16383: 12 of 48
    // adds 2048 for 10240, 0.5 of 12 adds 341.3 for 8533, and 2 of 2 would reach 16384 but stops
    // at 16383.
    const Case cases[] = { { 0.0f, 48, 8192 }, { 12.0f, 48, 10240 }, { -12.0f, 48, 6144 },
                           { 1.0f, 2, 12288 }, { 2.0f, 2, 16383 }, { -2.0f, 2, 0 }, { 12.0f, 2, 16383 },
                           { -12.0f, 2, 0 }, { 0.5f, 12, 8533 },
                           { 5.0f, 0, 8192 }, { -5.0f, -3, 8192 } };   // no range: centre

    for (const auto& c : cases)
        EXPECT_EQ (kb::pitchBendValue (c.semitones, c.range), c.value) << c.semitones << " of " << c.range;
}

TEST (StripKeyboardRules, SlideCountsPixelsUpwards)
{
    // The result is how far the pointer rose above the press, in pixels, never below 0 and capped
    // at 127: from 100 to 60 it rose 40, and from 300 to 0 it rose 300, which gives 127.
    EXPECT_EQ (kb::slideValue (100, 100), 0);
    EXPECT_EQ (kb::slideValue (100, 60), 40);
    EXPECT_EQ (kb::slideValue (100, 140), 0);
    EXPECT_EQ (kb::slideValue (300, 0), 127);
}

TEST (StripKeyboardRules, ZoomKeepsKeysBetweenTwoAndEightUnits)
{
    const auto u = 10.0f;
    const auto atPress = kb::keyWidthFor (u);
    // The default key at this unit is 3.84 units wide.
    EXPECT_FLOAT_EQ (atPress, 38.4f);

    struct Case
    {
        float dy, width;
    };

    // The cases fit a factor of 1 + dy / 50 on the width at the press, clamped to 2 to 8 units: 50
    // doubles 38.4 to 76.8, -20 scales it by 0.6 to 23.04, -25 would give 19.2 and stops at 20,
    // and 100 would give 115.2 and stops at 80.
    const Case cases[] = { { 0.0f, 38.4f }, { 50.0f, 76.8f }, { 100.0f, 80.0f }, { 1000.0f, 80.0f },
                           { -20.0f, 23.04f }, { -25.0f, 20.0f }, { -1000.0f, 20.0f } };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (kb::zoomedKeyWidth (atPress, c.dy, u), c.width) << c.dy;
}

TEST (StripKeyboardRules, DeadZoneReducesDistancesTowardsZero)
{
    // Distances at or inside the zone, including exactly -5, give 0; larger ones lose the zone's
    // size and keep their sign.
    EXPECT_EQ (kb::outsideDeadZone (4.0f, 5.0f), 0.0f);
    EXPECT_EQ (kb::outsideDeadZone (-5.0f, 5.0f), 0.0f);
    EXPECT_EQ (kb::outsideDeadZone (12.0f, 5.0f), 7.0f);
    EXPECT_EQ (kb::outsideDeadZone (-12.0f, 5.0f), -7.0f);
}

TEST (StripKeyboardRules, ScrollStaysWithinTheKeys)
{
    // 128 keys of 38.4 make 4915.2 pixels, so a 1000-pixel view scrolls at most 3915.2; 128 keys
    // of 5 make only 640, less than the view, so the limit is 0.
    EXPECT_FLOAT_EQ (kb::maximumScroll (38.4f, 1000.0f), 128.0f * 38.4f - 1000.0f);
    EXPECT_EQ (kb::maximumScroll (5.0f, 1000.0f), 0.0f) << "all keys in view";

    // These cases fit 48 key widths, 1843.2, capped by the second argument: 4000 leaves 1843.2,
    // while 1000 and 0 each cap it.
    EXPECT_FLOAT_EQ (kb::initialScroll (38.4f, 4000.0f), 48.0f * 38.4f) << "note 48 at the left edge";
    EXPECT_FLOAT_EQ (kb::initialScroll (38.4f, 1000.0f), 1000.0f);
    EXPECT_EQ (kb::initialScroll (38.4f, 0.0f), 0.0f);

    // Dragging far either way, at any zoom, ends at the ends.
    const auto track = kb::scrollTrack (1000.0f, 40.0f, 10.0f, 38.4f, 0.0f, 3915.2f);

    for (const auto dx : { -100000.0f, -10.0f, 0.0f, 10.0f, 100000.0f })
    {
        const auto s = kb::draggedScroll (60.0f, 38.4f, 500.0f, dx, track, 3915.2f);
        EXPECT_GE (s, 0.0f);
        EXPECT_LE (s, 3915.2f);
    }
}

TEST (StripKeyboardRules, ZoomingKeepsTheKeyUnderThePress)
{
    const auto pressX = 300.0f;
    // The key position under the press, in key widths: (300 + 1000) / 38.4 = 33.85.
    const auto keyAtPress = (pressX + 1000.0f) / 38.4f;
    const auto zoomed = 60.0f;
    const auto maximum = kb::maximumScroll (zoomed, 1000.0f);
    const auto track = kb::scrollTrack (1000.0f, 40.0f, 10.0f, zoomed, 1000.0f, maximum);

    // With 60-pixel keys the scroll that keeps that position under x = 300 is 33.85 * 60 - 300,
    // about 1731, well inside the maximum of 128 * 60 - 1000 = 6680.
    const auto s = kb::draggedScroll (keyAtPress, zoomed, pressX, 0.0f, track, maximum);
    EXPECT_NEAR ((pressX + s) / zoomed, keyAtPress, 1e-4f);
}

TEST (StripKeyboardRules, TheThumbShowsTheViewAndJumpsToAPress)
{
    const auto u = 10.0f;
    const auto k = 38.4f;
    const auto width = 1000.0f;
    const auto maximum = kb::maximumScroll (k, width);

    const auto atStart = kb::scrollTrack (width, 40.0f, u, k, 0.0f, maximum);
    // At this unit the track starts 45 pixels in, which leaves 955 for the thumb; 1000 / 4915.2 of
    // 955 is about 194.3, above the 40-pixel minimum.
    EXPECT_FLOAT_EQ (atStart.start, 45.0f);
    EXPECT_FLOAT_EQ (atStart.thumbWidth, std::max (40.0f, width / (128.0f * k) * 955.0f));
    EXPECT_FLOAT_EQ (atStart.thumbLeft, 45.0f);

    const auto atEnd = kb::scrollTrack (width, 40.0f, u, k, maximum, maximum);
    // At the maximum scroll the thumb's right edge meets the strip's right edge.
    EXPECT_FLOAT_EQ (atEnd.thumbLeft + atEnd.thumbWidth, width);

    // A press centres the thumb on itself: at the thumb's current centre it leaves the scroll at
    // 0, at the far right it gives the maximum, and at x = 0 it clamps to 0; none of these results
    // is the 700 passed in.
    EXPECT_FLOAT_EQ (kb::jumpedScroll (45.0f + atStart.thumbWidth * 0.5f, atStart, 700.0f, maximum), 0.0f);
    EXPECT_FLOAT_EQ (kb::jumpedScroll (width, atStart, 700.0f, maximum), maximum);
    EXPECT_FLOAT_EQ (kb::jumpedScroll (0.0f, atStart, 700.0f, maximum), 0.0f);

    // A strip too narrow for the thumb to travel: the thumb sits at the start, a press changes nothing.
    const auto narrow = kb::scrollTrack (60.0f, 40.0f, u, k, 100.0f, kb::maximumScroll (k, 60.0f));
    // 60 pixels less the 45-pixel start leaves 15, less than the 40-pixel thumb, so there is no
    // travel and the scroll passed in, 100, comes back unchanged.
    EXPECT_EQ (narrow.travel, 0.0f);
    EXPECT_FLOAT_EQ (narrow.thumbLeft, 45.0f);
    EXPECT_EQ (kb::jumpedScroll (58.0f, narrow, 100.0f, kb::maximumScroll (k, 60.0f)), 100.0f);
}

TEST (StripKeyboardRules, NoteUnderAPosition)
{
    struct Case
    {
        float x, scroll, keyWidth;
        int note;
    };

    // The cases fit the key index of x + scroll divided by the key width, held within 0 to 127: 10
    // + 1920 = 1930, and 1930 / 40 = 48.25 gives note 48; a key width of 0 gives -1, meaning no
    // note.
    const Case cases[] = { { 0.0f, 0.0f, 40.0f, 0 }, { 39.9f, 0.0f, 40.0f, 0 }, { 40.0f, 0.0f, 40.0f, 1 },
                           { 10.0f, 1920.0f, 40.0f, 48 }, { -50.0f, 0.0f, 40.0f, 0 }, { 1.0e9f, 0.0f, 40.0f, 127 },
                           { 100.0f, 0.0f, 0.0f, -1 } };

    for (const auto& c : cases)
        EXPECT_EQ (kb::noteUnder (c.x, c.scroll, c.keyWidth), c.note) << c.x << " " << c.scroll << " " << c.keyWidth;
}

TEST (StripKeyboardRules, InertiaSlowsAndStopsAtTheEnds)
{
    auto step = kb::inertiaStep (1000.0f, 20.0f, 4000.0f);
    // The velocity loses 8 percent per step, from 20 to 18.4, and the scroll moves by the new
    // velocity.
    EXPECT_FLOAT_EQ (step.velocity, 18.4f);
    EXPECT_FLOAT_EQ (step.scroll, 1018.4f);
    EXPECT_TRUE (step.running);

    // A velocity of 0.1 already counts as stopped; 3990 + 18.4 is clamped to 4000 and stops, and 5
    // - 18.4 is clamped to 0.
    EXPECT_FALSE (kb::inertiaStep (1000.0f, 0.1f, 4000.0f).running);
    EXPECT_FALSE (kb::inertiaStep (3990.0f, 20.0f, 4000.0f).running);
    EXPECT_EQ (kb::inertiaStep (3990.0f, 20.0f, 4000.0f).scroll, 4000.0f);
    EXPECT_EQ (kb::inertiaStep (5.0f, -20.0f, 4000.0f).scroll, 0.0f);
}

TEST (StripKeyboardRules, VisibleNotesAndLabels)
{
    const auto span = kb::visibleNotes (1920.0f, 40.0f, 1000.0f);
    // 1920 / 40 = 48 is the first key and (1920 + 1000) / 40 = 73 the last, so the span includes
    // the key at the right edge.
    EXPECT_EQ (span.first, 48);
    EXPECT_EQ (span.last, 73);

    const auto end = kb::visibleNotes (4120.0f, 40.0f, 1000.0f);
    // (4120 + 1000) / 40 = 128 lies past the last key and is held at 127.
    EXPECT_EQ (end.last, 127);

    // A key width of 0 gives an empty span, with last before first, so a loop from first to last
    // would run zero times.
    EXPECT_LT (kb::visibleNotes (0.0f, 0.0f, 1000.0f).last, kb::visibleNotes (0.0f, 0.0f, 1000.0f).first);

    EXPECT_EQ (kb::octaveLabel (0), "C-2");
    // Only C notes are labelled, with octave note / 12 - 2: 0 is C-2, 60 is C3 and 120 is C8.
    EXPECT_EQ (kb::octaveLabel (60), "C3");
    EXPECT_EQ (kb::octaveLabel (120), "C8");
    EXPECT_EQ (kb::octaveLabel (61), "");

    int black = 0;

    for (int note = 0; note < 12; ++note)
        black += kb::isBlackKey (note) ? 1 : 0;

    // There are five black keys in each octave of twelve; 61 is one above C3 and black, while 64
    // is four above and white.
    EXPECT_EQ (black, 5);
    EXPECT_TRUE (kb::isBlackKey (61));
    EXPECT_FALSE (kb::isBlackKey (64));
}
} // namespace
