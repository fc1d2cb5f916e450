#include "platform/clap/EditorSizing.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

namespace vl::clap
{
namespace
{
    // Far beyond any screen; keeps every product and rounding inside 32 bits.
    constexpr int largestSide = 1 << 16;

    uint32_t wholePixels (double value, int lo, int hi)
    {
        if (! std::isfinite (value))
            return (uint32_t) lo;

        return (uint32_t) std::clamp ((int) std::lround (std::clamp (value, 0.0, (double) largestSide)), lo, hi);
    }

    double usable (double scale) { return std::isfinite (scale) && scale > 0.0 ? scale : 1.0; }

    // The sizes at a ratio are the whole widths, each with its height rounded from it. Every
    // answer is one of them, and the largest of them that fits into a request is that same
    // size when the request is one of them: an answer asked for again comes back unchanged.
    int64_t heightAt (int64_t width, double ratio) { return (int64_t) std::llround ((double) width / ratio); }

    /** The largest width whose height at the ratio is at most `height`. */
    int64_t widestFor (int64_t height, double ratio)
    {
        auto width = (int64_t) std::floor (((double) height + 0.5) * ratio);
        while (width > 0 && heightAt (width, ratio) > height)
            --width;
        while (heightAt (width + 1, ratio) <= height)
            ++width;
        return width;
    }

    /** The first and last widths inside the limits whose heights are inside them too (the
        first beyond the last when there are none). */
    std::pair<int64_t, int64_t> widthsAtTheRatio (const EditorSizeLimits& limits)
    {
        const auto ratio = limits.aspectRatio;
        return { std::max ((int64_t) limits.minWidth, widestFor ((int64_t) limits.minHeight - 1, ratio) + 1),
                 std::min ((int64_t) limits.maxWidth, widestFor ((int64_t) limits.maxHeight, ratio)) };
    }

    /** The smallest size the limits allow: at the ratio when one is set and can be kept. */
    EditorSize smallestSize (const EditorSizeLimits& limits)
    {
        if (limits.aspectRatio > 0.0)
            if (const auto widths = widthsAtTheRatio (limits); widths.first <= widths.second)
                return { (uint32_t) widths.first, (uint32_t) heightAt (widths.first, limits.aspectRatio) };

        return { (uint32_t) limits.minWidth, (uint32_t) limits.minHeight };
    }
} // namespace

EditorSizeLimits limitsOf (const juce::ComponentBoundsConstrainer* constrainer)
{
    EditorSizeLimits limits;

    if (constrainer == nullptr)
        return limits;

    limits.minWidth = std::clamp (constrainer->getMinimumWidth(), 1, largestSide);
    limits.minHeight = std::clamp (constrainer->getMinimumHeight(), 1, largestSide);
    limits.maxWidth = std::clamp (constrainer->getMaximumWidth(), limits.minWidth, largestSide);
    limits.maxHeight = std::clamp (constrainer->getMaximumHeight(), limits.minHeight, largestSide);

    const auto ratio = constrainer->getFixedAspectRatio();
    limits.aspectRatio = std::isfinite (ratio) && ratio > 0.0 ? ratio : 0.0;
    return limits;
}

EditorSize constrainSize (const EditorSizeLimits& limits, double width, double height)
{
    if (! std::isfinite (width) || ! std::isfinite (height))
        return smallestSize (limits);

    const auto w = wholePixels (width, limits.minWidth, limits.maxWidth);
    const auto h = wholePixels (height, limits.minHeight, limits.maxHeight);
    const auto ratio = limits.aspectRatio;

    if (ratio <= 0.0)
        return { w, h };

    const auto widths = widthsAtTheRatio (limits);

    if (widths.first > widths.second)
        return smallestSize (limits);

    const auto fitting = std::clamp (std::min ((int64_t) w, widestFor ((int64_t) h, ratio)), widths.first, widths.second);
    return { (uint32_t) fitting, (uint32_t) heightAt (fitting, ratio) };
}

EditorSize constrainPhysicalRequest (const EditorSizeLimits& limits, double scale, EditorSize physical)
{
    const auto s = usable (scale);
    return constrainSize (limits, physical.width / s, physical.height / s);
}

EditorSize toPhysical (EditorSize logical, double scale)
{
    const auto s = usable (scale);
    return { wholePixels (logical.width * s, 0, largestSide), wholePixels (logical.height * s, 0, largestSide) };
}

EditorSize aspectRatioHint (double aspectRatio)
{
    if (! std::isfinite (aspectRatio) || aspectRatio <= 0.0)
        return { 0, 0 };

    // Six decimals of the ratio, reduced.
    constexpr uint32_t denominator = 1000000;
    const auto numerator = (uint32_t) std::lround (std::clamp (aspectRatio, 1.0e-6, 4000.0) * denominator);
    const auto divisor = std::gcd (numerator, denominator);
    return { numerator / divisor, denominator / divisor };
}
} // namespace vl::clap
