/*
 * Implements the easing curve, a tween that steps a callback against a clock, and a fade built on
 * a tween. A tween attaches to whichever clock is current when it starts. The 60 Hz timer calls
 * update, and a manual clock also calls it from advance. A manual clock becomes current on
 * construction; on destruction it restores the previous clock and releases its tweens, so nested
 * manual clocks are expected to end in reverse order.
 */
#include "editor/look/Animation.h"

#include <algorithm>
#include <cmath>

namespace vl
{
namespace
{
// One coordinate of the curve at parameter t, its end points at 0 and 1.
float bezier (float a, float b, float t) noexcept
{
    // Bernstein form with the end points 0 and 1: the start term vanishes and the end term is t
    // cubed.
    const auto u = 1.0f - t;
    return 3.0f * u * u * t * a + 3.0f * u * t * t * b + t * t * t;
}

float bezierSlope (float a, float b, float t) noexcept
{
    const auto u = 1.0f - t;
    // The derivative of bezier with respect to t, used for the Newton steps.
    return 3.0f * u * u * a + 6.0f * u * t * (b - a) + 3.0f * t * t * (1.0f - b);
}

class SystemAnimationClock final : public AnimationClock
{
public:
    double now() const override { return juce::Time::getMillisecondCounterHiRes(); }
};

// Set while a ManualAnimationClock lives; null selects the system clock.
AnimationClock* currentClock = nullptr;
} // namespace

// Only the x control points are clamped. This keeps x(t) non-decreasing, so each progress has one
// t, while y may overshoot 0..1.
CubicBezier::CubicBezier (float x1In, float y1In, float x2In, float y2In) noexcept
    : x1 (juce::jlimit (0.0f, 1.0f, x1In)), y1 (y1In), x2 (juce::jlimit (0.0f, 1.0f, x2In)), y2 (y2In)
{
}

float CubicBezier::operator() (float progress) const noexcept
{
    // A NaN or infinite progress counts as 0.
    const auto x = std::isfinite (progress) ? juce::jlimit (0.0f, 1.0f, progress) : 0.0f;
    if (x <= 0.0f || x >= 1.0f)
        return x;

    // x(t) rises from 0 to 1 (both x control points lie in 0..1): Newton steps, with
    // bisection wherever the slope is too flat to trust.
    auto t = x;
    // Starts at t = x, which is exact for a straight curve.
    for (int i = 0; i < 8; ++i)
    {
        const auto error = bezier (x1, x2, t) - x;
        if (std::abs (error) < 1.0e-6f)
            return bezier (y1, y2, t);

        const auto slope = bezierSlope (x1, x2, t);
        if (std::abs (slope) < 1.0e-4f)
            break;

        t -= error / slope;
        // A step that leaves 0..1 hands over to bisection.
        if (t < 0.0f || t > 1.0f)
            break;
    }

    // Bisection restarts from the whole range; 40 halvings narrow t beyond float precision.
    auto low = 0.0f, high = 1.0f;
    t = x;
    for (int i = 0; i < 40; ++i)
    {
        const auto value = bezier (x1, x2, t);
        if (std::abs (value - x) < 1.0e-6f)
            break;

        (value < x ? low : high) = t;
        t = 0.5f * (low + high);
    }

    return bezier (y1, y2, t);
}

CubicBezier easeInOut() noexcept { return { 0.65f, 0.0f, 0.35f, 1.0f }; }

AnimationClock& AnimationClock::current()
{
    // Created on first use and kept for the program's life.
    static SystemAnimationClock systemClock;
    return currentClock != nullptr ? *currentClock : systemClock;
}

// Remembers the current clock so the destructor can restore it.
ManualAnimationClock::ManualAnimationClock() : previous (currentClock) { currentClock = this; }

ManualAnimationClock::~ManualAnimationClock()
{
    // Running tweens drop their pointer to this clock, so none reads it after it is gone.
    for (auto* tween : running)
        tween->forgetClock();

    currentClock = previous;
}

void ManualAnimationClock::advance (double milliseconds)
{
    time += milliseconds;

    // A step may start or stop tweens: walk a copy.
    const auto toStep = running;
    for (auto* tween : toStep)
        if (std::find (running.begin(), running.end(), tween) != running.end())
            tween->update();
}

void ManualAnimationClock::attach (Tween& tween) { running.push_back (&tween); }

void ManualAnimationClock::detach (Tween& tween)
{
    // Removes every entry for this tween.
    running.erase (std::remove (running.begin(), running.end(), &tween), running.end());
}

Tween::Tween (double duration, Easing easingToUse, std::function<void (float)> step)
    : durationMs (duration), easing (std::move (easingToUse)), onStep (std::move (step))
{
}

Tween::~Tween() { stop(); }

void Tween::start()
{
    // Stopping first detaches the tween from any earlier clock, so a restart never lists it twice.
    stop();
    clock = &AnimationClock::current();
    clock->attach (*this);
    startTime = clock->now();
    // Under a manual clock the timer still calls update, but now() stays still, so progress only
    // moves on advance.
    startTimerHz (60);
}

void Tween::stop()
{
    stopTimer();
    if (clock != nullptr)
        clock->detach (*this);
    clock = nullptr;
}

// Unlike stop, this does not detach, because it is called while the clock's destructor iterates
// running.
void Tween::forgetClock() noexcept
{
    stopTimer();
    clock = nullptr;
}

void Tween::update()
{
    if (clock == nullptr)
        return;

    const auto elapsed = clock->now() - startTime;
    // A zero or negative duration finishes at once. For example, 100 ms elapsed of 250 gives
    // progress 0.4.
    const auto progress = durationMs > 0.0 ? (float) juce::jlimit (0.0, 1.0, elapsed / durationMs) : 1.0f;
    const auto finished = progress >= 1.0f;

    // Stopping before the callback lets onStep start the tween again without that restart being
    // undone.
    if (finished)
        stop();

    // The final step passes exactly 1 rather than easing(1).
    if (onStep)
        onStep (finished ? 1.0f : (easing ? easing (progress) : progress));
}

Fade::Fade (double durationMs, float initialValue, std::function<void (float)> changed)
    : value (initialValue), begin (initialValue), end (initialValue), onChange (std::move (changed)),
      tween (durationMs, easeInOut(), [this] (float eased)
      {
          // Interpolates from the value held at the last fadeTo, so retargeting mid-fade continues
          // from where the value stands.
          value = begin + (end - begin) * eased;
          if (onChange)
              onChange (value);
      })
{
}

void Fade::fadeTo (float targetValue)
{
    begin = value;
    end = targetValue;
    // Restarts the progress from 0 and runs the full duration again.
    tween.start();
}
} // namespace vl
