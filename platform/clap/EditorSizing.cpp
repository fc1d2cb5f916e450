#include "platform/clap/EditorSizing.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>
#include <numeric>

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
    const auto minW = (double) limits.minWidth, maxW = (double) limits.maxWidth;
    const auto minH = (double) limits.minHeight, maxH = (double) limits.maxHeight;

    auto w = std::clamp (std::isfinite (width) ? width : minW, minW, maxW);
    auto h = std::clamp (std::isfinite (height) ? height : minH, minH, maxH);

    if (const auto ratio = limits.aspectRatio; ratio > 0.0)
    {
        // Shrink the side that is too long for the ratio; where that leaves the limits, the
        // other side gives way instead.
        if (w / h > ratio)
        {
            w = h * ratio;

            if (w < minW || w > maxW)
            {
                w = std::clamp (w, minW, maxW);
                h = w / ratio;
            }
        }
        else
        {
            h = w / ratio;

            if (h < minH || h > maxH)
            {
                h = std::clamp (h, minH, maxH);
                w = h * ratio;
            }
        }
    }

    return { wholePixels (w, limits.minWidth, limits.maxWidth), wholePixels (h, limits.minHeight, limits.maxHeight) };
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
