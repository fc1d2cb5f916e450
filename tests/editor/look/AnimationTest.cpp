/*
 * Tests the easing curves and the tweens of the animation code. CubicBezier is checked against a
 * table of control points and progress values, and easeInOut for a steady rise and mirror
 * symmetry. Tween and Fade are stepped by a ManualAnimationClock, so each clock.advance steps the
 * running tweens by that many milliseconds. One test runs with no clock and lets the 60 Hz timer
 * drive the tween while the message loop is pumped. Each tween test opens the JUCE GUI initialiser
 * before making the clock or the tween.
 */
#include "editor/look/Animation.h"
#include "tests/support/MessageLoop.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <vector>

TEST (CubicBezier, FollowsTheCurveFromEndToEnd)
{
    // Each row gives the two inner control points of a curve from (0,0) to (1,1), a progress, and
    // the eased value expected at that progress.
    const struct
    {
        float x1, y1, x2, y2, progress, expected;
    } table[] {
        { 0.65f, 0.0f, 0.35f, 1.0f, 0.0f, 0.0f },
        { 0.65f, 0.0f, 0.35f, 1.0f, 0.5f, 0.5f },     // symmetric about the middle
        { 0.65f, 0.0f, 0.35f, 1.0f, 1.0f, 1.0f },
        { 0.25f, 0.1f, 0.25f, 1.0f, 0.5f, 0.8024034f }, // the CSS "ease" curve
        { 0.42f, 0.0f, 1.0f, 1.0f, 0.5f, 0.3153568f },  // "ease-in"
        { 0.0f, 0.0f, 1.0f, 1.0f, 0.3f, 0.3f },         // a straight line
        { 0.65f, 0.0f, 0.35f, 1.0f, -2.0f, 0.0f },      // progress is clamped
        { 0.65f, 0.0f, 0.35f, 1.0f, 3.0f, 1.0f },
    };

    // The streamed text names the failing row, since one loop covers every case.
    for (const auto& row : table)
        EXPECT_NEAR (vl::CubicBezier (row.x1, row.y1, row.x2, row.y2) (row.progress), row.expected, 1.0e-4f)
            << row.x1 << " " << row.y1 << " " << row.x2 << " " << row.y2 << " at " << row.progress;
}

TEST (CubicBezier, EaseInOutRisesSteadilyAndMirrors)
{
    const auto ease = vl::easeInOut();
    auto last = 0.0f;
    // p runs over 0.01 to 1.0 in hundredths. Each value must not fall below the one before, and
    // y(p) must equal 1 - y(1 - p); for example, y(0.3) = 1 - y(0.7).
    for (int i = 1; i <= 100; ++i)
    {
        const auto p = (float) i / 100.0f;
        const auto y = ease (p);
        EXPECT_GE (y, last) << p;
        EXPECT_NEAR (y, 1.0f - ease (1.0f - p), 1.0e-4f) << p;
        last = y;
    }
    EXPECT_LT (ease (0.1f), 0.02f); // slow at first
}

TEST (Tween, StepsWithTheManualClockAndEndsAtExactlyOne)
{
    juce::ScopedJuceInitialiser_GUI juce;
    vl::ManualAnimationClock clock;

    std::vector<float> steps;
    // An identity easing makes each recorded step equal the raw progress of the 300 ms tween.
    vl::Tween tween (300.0, [] (float p) { return p; }, [&] (float p) { steps.push_back (p); });
    tween.start();
    EXPECT_TRUE (tween.isRunning());

    // Elapsed 75, 150 and 450 ms give 0.25, 0.5 and then 1.5, which is clamped to 1.0 and ends the
    // tween. The fourth advance therefore records nothing, and three steps remain.
    clock.advance (75.0);
    clock.advance (75.0);
    clock.advance (300.0);
    clock.advance (100.0);

    ASSERT_EQ (steps.size(), 3u);
    EXPECT_FLOAT_EQ (steps[0], 0.25f);
    EXPECT_FLOAT_EQ (steps[1], 0.5f);
    EXPECT_FLOAT_EQ (steps[2], 1.0f);
    EXPECT_FALSE (tween.isRunning());
}

TEST (Tween, RestartingBeginsAgainFromNow)
{
    juce::ScopedJuceInitialiser_GUI juce;
    vl::ManualAnimationClock clock;

    float last = -1.0f;
    // An empty easing reports raw progress: 80 of 100 ms gives 0.8.
    vl::Tween tween (100.0, {}, [&] (float p) { last = p; });
    tween.start();
    clock.advance (80.0);
    EXPECT_FLOAT_EQ (last, 0.8f);

    // Starting again while running resets the start time, so 10 ms later progress is 0.1, not 0.9.
    tween.start();
    clock.advance (10.0);
    EXPECT_FLOAT_EQ (last, 0.1f);

    // After stop, later advances deliver no more values.
    tween.stop();
    clock.advance (50.0);
    EXPECT_FLOAT_EQ (last, 0.1f);
}

TEST (Tween, AZeroDurationJumpsToTheEndOnTheFirstStep)
{
    juce::ScopedJuceInitialiser_GUI juce;
    vl::ManualAnimationClock clock;

    float last = -1.0f;
    // Even an advance of 0 ms finishes a zero-length tween at exactly 1.0.
    vl::Tween tween (0.0, {}, [&] (float p) { last = p; });
    tween.start();
    clock.advance (0.0);
    EXPECT_FLOAT_EQ (last, 1.0f);
    EXPECT_FALSE (tween.isRunning());
}

TEST (Tween, OutlivingItsManualClockLeavesItStopped)
{
    juce::ScopedJuceInitialiser_GUI juce;
    // The tween is started while a clock exists. After the clock is gone it must report stopped,
    // and update() must still be callable.
    vl::Tween tween (100.0, {}, {});
    {
        vl::ManualAnimationClock clock;
        tween.start();
    }
    EXPECT_FALSE (tween.isRunning());
    tween.update();
}

TEST (Tween, RunsOnTheTimerWithTheSystemClock)
{
    juce::ScopedJuceInitialiser_GUI juce;

    // Without a manual clock the 60 Hz timer drives the tween; pump the message loop.
    bool finished = false;
    // finished latches once progress reaches 1, so later calls cannot reset it.
    vl::Tween tween (50.0, {}, [&] (float p) { finished = finished || p >= 1.0f; });
    tween.start();

    EXPECT_TRUE (ombrex::test::runMessageLoopUntil ([&] { return finished; }));
}

TEST (Fade, EasesFromWhereItIsToEachNewTarget)
{
    juce::ScopedJuceInitialiser_GUI juce;
    vl::ManualAnimationClock clock;

    std::vector<float> values;
    // A 400 ms fade starting at 0.0, recording every value it reports.
    vl::Fade fade (400.0, 0.0f, [&] (float v) { values.push_back (v); });

    fade.fadeTo (1.0f);
    clock.advance (200.0);
    EXPECT_NEAR (fade.current(), 0.5f, 1.0e-4f);

    // Turning back half-way starts from the value reached, not from either end.
    fade.fadeTo (0.0f);
    // One millisecond into the turned-back fade the value is still about 0.5 (within 0.01), so it
    // did not jump to either end.
    clock.advance (1.0);
    EXPECT_NEAR (fade.current(), 0.5f, 0.01f);
    // The reverse fade's full 400 ms ends at exactly 0, stops, and reports 0 last.
    clock.advance (399.0);
    EXPECT_FLOAT_EQ (fade.current(), 0.0f);
    EXPECT_FALSE (fade.isRunning());
    EXPECT_EQ (values.back(), 0.0f);
}
