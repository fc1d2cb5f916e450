#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <vector>

/** Small animation helpers for the editor (JUCE 7 has no animators or easings): a cubic
    Bezier easing, a tween stepped by a 60 Hz timer against a clock, and a fade of one value
    built on it. A test installs a ManualAnimationClock and steps it; every tween started
    while that clock is current then advances with it. Message thread only. */
namespace vl
{
/** The easing curve through (0, 0), (x1, y1), (x2, y2), (1, 1) as a function of progress:
    y at the point of the curve whose x is the progress (clamped to 0..1). */
class CubicBezier
{
public:
    CubicBezier (float x1, float y1, float x2, float y2) noexcept;
    float operator() (float progress) const noexcept;

private:
    float x1, y1, x2, y2;
};

/** Ease in and out, the curve (0.65, 0) (0.35, 1) of the pop-up list's fades. */
CubicBezier easeInOut() noexcept;

class Tween;

/** Where tweens read the time, in milliseconds. */
class AnimationClock
{
public:
    virtual ~AnimationClock() = default;
    virtual double now() const = 0;

    /** The clock tweens use: the system's, unless a ManualAnimationClock is alive. */
    static AnimationClock& current();

private:
    friend class Tween;
    virtual void attach (Tween&) {}
    virtual void detach (Tween&) {}
};

/** A clock that stands still until `advance` moves it; each step updates the tweens that
    run on it. It is the current clock while it exists. */
class ManualAnimationClock final : public AnimationClock
{
public:
    ManualAnimationClock();
    ~ManualAnimationClock() override;

    double now() const override { return time; }
    void advance (double milliseconds);

private:
    void attach (Tween&) override;
    void detach (Tween&) override;

    double time = 0.0;
    AnimationClock* previous;
    std::vector<Tween*> running;

    JUCE_DECLARE_NON_COPYABLE (ManualAnimationClock)
};

/** Runs `onStep` with the eased progress 0..1 on every tick of a 60 Hz timer for
    `durationMs`, ending with exactly 1. Starting again restarts it from 0. */
class Tween : private juce::Timer
{
public:
    using Easing = std::function<float (float)>;

    Tween (double durationMs, Easing easing, std::function<void (float)> onStep);
    ~Tween() override;

    void start();
    void stop();
    bool isRunning() const noexcept { return clock != nullptr; }

    /** Reads the clock and steps once; the timer calls it, and so does a manual clock. */
    void update();

private:
    friend class ManualAnimationClock;
    void timerCallback() override { update(); }
    void forgetClock() noexcept;

    double durationMs;
    Easing easing;
    std::function<void (float)> onStep;
    AnimationClock* clock = nullptr;
    double startTime = 0.0;

    JUCE_DECLARE_NON_COPYABLE (Tween)
};

/** A value moving towards a target: each `fadeTo` starts from the current value and eases
    to the target over the duration, calling `onChange` with every new value. */
class Fade
{
public:
    Fade (double durationMs, float initialValue, std::function<void (float)> onChange);

    void fadeTo (float target);
    float current() const noexcept { return value; }
    float target() const noexcept { return end; }
    bool isRunning() const noexcept { return tween.isRunning(); }

private:
    float value, begin, end;
    std::function<void (float)> onChange;
    Tween tween;
};
} // namespace vl
