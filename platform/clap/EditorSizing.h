#pragma once

#include <cstdint>

namespace juce
{
class ComponentBoundsConstrainer;
}

namespace vl::clap
{
/** The sizes an editor accepts, in its own (logical) pixels: the limits of its constrainer
    and its fixed width-to-height ratio (0 for none). */
struct EditorSizeLimits
{
    int minWidth = 1;
    int minHeight = 1;
    int maxWidth = 1 << 16;
    int maxHeight = 1 << 16;
    double aspectRatio = 0.0;
};

struct EditorSize
{
    uint32_t width = 0;
    uint32_t height = 0;

    bool operator== (const EditorSize& other) const { return width == other.width && height == other.height; }
    bool operator!= (const EditorSize& other) const { return ! (*this == other); }
};

/** The limits of a constrainer; no constrainer allows every size from 1 x 1 up. */
EditorSizeLimits limitsOf (const juce::ComponentBoundsConstrainer* constrainer);

/** The largest size inside the limits and at their ratio that fits into the requested one
    (sizes in logical pixels); a request below the minimum, or not a number, gives the
    minimum. At a ratio the sizes are the whole widths, each with its height rounded from
    the width, so the rule keeps every size it answers: asked again, an answer comes back
    unchanged. */
EditorSize constrainSize (const EditorSizeLimits& limits, double width, double height);

/** The logical size for a host's request in physical pixels, `scale` physical pixels to a
    logical one (an unusable scale counts as 1). */
EditorSize constrainPhysicalRequest (const EditorSizeLimits& limits, double scale, EditorSize physical);

/** A logical size in physical pixels, rounded to whole pixels. */
EditorSize toPhysical (EditorSize logical, double scale);

/** The ratio as the whole numbers a host's resize hints carry (width : height). */
EditorSize aspectRatioHint (double aspectRatio);
} // namespace vl::clap
