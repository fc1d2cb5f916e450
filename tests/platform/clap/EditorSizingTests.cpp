// The sizes an editor takes for a host's request: inside its constrainer's limits, at its
// ratio, fitting into what was asked.
#include "platform/clap/EditorSizing.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using vl::clap::EditorSize;
using vl::clap::EditorSizeLimits;

namespace
{
// Ombrex's editor: 600 x 277 to 2000 x 923 at 2.166847.
const EditorSizeLimits ombrexLimits { 600, 277, 2000, 923, 2.166847 };

std::string text (EditorSize s)
{
    return std::to_string (s.width) + "x" + std::to_string (s.height);
}
} // namespace

TEST (EditorSizing, RequestsGiveTheLargestFittingSizeAtTheRatio)
{
    const struct
    {
        double width, height;
        EditorSize expected;
    } cases[] = {
        { 1200, 554, { 1200, 554 } },   // the default size stays
        { 600, 277, { 600, 277 } },     // the limits stay
        { 2000, 923, { 2000, 923 } },
        { 1000, 1000, { 1000, 462 } },  // too tall: the height gives way
        { 3000, 500, { 1084, 500 } },   // too wide: the width gives way
        { 100, 100, { 600, 277 } },     // below the minimum: the minimum
        { 0, 0, { 600, 277 } },
        { 5000, 5000, { 2000, 923 } },  // beyond the maximum: the maximum
        { 1900, 300, { 651, 300 } },    // the widest whose height rounds to at most 300
        { 650, 2000, { 650, 300 } },
        { 1234, 600, { 1234, 569 } },
        { 601, 2000, { 601, 277 } },    // every width has a height of its own
        { 601, 277, { 601, 277 } },
        { std::numeric_limits<double>::quiet_NaN(), 600, { 600, 277 } },
        { 1200, std::numeric_limits<double>::infinity(), { 600, 277 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (text (vl::clap::constrainSize (ombrexLimits, c.width, c.height)), text (c.expected))
            << "request " << c.width << " x " << c.height;
}

TEST (EditorSizing, EveryRequestLandsInsideTheLimitsAtTheRatio)
{
    for (int w = 0; w <= 2600; w += 37)
        for (int h = 0; h <= 1300; h += 23)
        {
            const auto s = vl::clap::constrainSize (ombrexLimits, w, h);
            ASSERT_GE (s.width, 600u);
            ASSERT_LE (s.width, 2000u);
            ASSERT_GE (s.height, 277u);
            ASSERT_LE (s.height, 923u);
            // Whole pixels keep the ratio to within one pixel of either side.
            ASSERT_NEAR (s.width / 2.166847, s.height, 1.0) << w << " x " << h;

            if (w >= 600 && h >= 277)
            {
                ASSERT_LE (s.width, (uint32_t) std::max (w, 600)) << w << " x " << h;
                ASSERT_LE (s.height, (uint32_t) std::max (h, 277)) << w << " x " << h;
            }
        }
}

TEST (EditorSizing, EveryAnswerIsKeptWhenAskedAgainAtEveryScale)
{
    for (const auto scale : { 1.0, 1.25, 1.5, 2.0 })
        for (int w = 0; w <= 4200; ++w)
            for (const int h : { 0, 277, 554, 923, 1200, 2000 })
            {
                const vl::clap::EditorSize request { (uint32_t) w, (uint32_t) h };
                const auto once = vl::clap::toPhysical (vl::clap::constrainPhysicalRequest (ombrexLimits, scale, request),
                                                        scale);
                const auto twice = vl::clap::toPhysical (vl::clap::constrainPhysicalRequest (ombrexLimits, scale, once),
                                                         scale);
                ASSERT_EQ (text (twice), text (once)) << w << " x " << h << " at " << scale;
            }
}

TEST (EditorSizing, TheResizeCornersSizesAreSizesTheRuleKeeps)
{
    // The corner drags the editor with its constrainer; the host is then asked for that size.
    juce::ComponentBoundsConstrainer constrainer;
    constrainer.setSizeLimits (600, 277, 2000, 923);
    constrainer.setFixedAspectRatio (2.166847);
    const juce::Rectangle<int> old (0, 0, 1200, 554);

    for (int w = 500; w <= 2100; w += 7)
        for (int h = 200; h <= 1000; h += 11)
        {
            auto bounds = juce::Rectangle<int> (0, 0, w, h);
            constrainer.checkBounds (bounds, old, { 0, 0, 5000, 5000 }, false, false, true, true);
            const auto kept = vl::clap::constrainSize (ombrexLimits, bounds.getWidth(), bounds.getHeight());
            ASSERT_EQ (text (kept), text ({ (uint32_t) bounds.getWidth(), (uint32_t) bounds.getHeight() }))
                << w << " x " << h;
        }
}

TEST (EditorSizing, LimitsComeFromTheConstrainer)
{
    juce::ComponentBoundsConstrainer constrainer;
    constrainer.setSizeLimits (600, 277, 2000, 923);
    constrainer.setFixedAspectRatio (2.166847);
    const auto limits = vl::clap::limitsOf (&constrainer);
    EXPECT_EQ (limits.minWidth, 600);
    EXPECT_EQ (limits.minHeight, 277);
    EXPECT_EQ (limits.maxWidth, 2000);
    EXPECT_EQ (limits.maxHeight, 923);
    EXPECT_DOUBLE_EQ (limits.aspectRatio, 2.166847);

    // Without a constrainer, or with JUCE's unlimited defaults, every size is kept as asked.
    const juce::ComponentBoundsConstrainer unlimited;
    for (const auto& free : { vl::clap::limitsOf (nullptr), vl::clap::limitsOf (&unlimited) })
    {
        EXPECT_EQ (text (vl::clap::constrainSize (free, 321, 123)), "321x123");
        EXPECT_EQ (text (vl::clap::constrainSize (free, 0, 0)), "1x1");
    }
}

TEST (EditorSizing, PhysicalRequestsAreConstrainedInLogicalPixels)
{
    EXPECT_EQ (text (vl::clap::constrainPhysicalRequest (ombrexLimits, 2.0, { 2400, 1108 })), "1200x554");
    EXPECT_EQ (text (vl::clap::constrainPhysicalRequest (ombrexLimits, 2.0, { 1000, 1000 })), "600x277");
    EXPECT_EQ (text (vl::clap::toPhysical ({ 1200, 554 }, 2.0)), "2400x1108");
    EXPECT_EQ (text (vl::clap::toPhysical ({ 1200, 554 }, 1.5)), "1800x831");

    // A scale that is no scale counts as 1.
    for (const auto scale : { 0.0, -1.0, std::numeric_limits<double>::quiet_NaN() })
    {
        EXPECT_EQ (text (vl::clap::toPhysical ({ 1200, 554 }, scale)), "1200x554");
        EXPECT_EQ (text (vl::clap::constrainPhysicalRequest (ombrexLimits, scale, { 1200, 554 })), "1200x554");
    }
}

TEST (EditorSizing, TheRatioHintIsReducedWholeNumbers)
{
    EXPECT_EQ (text (vl::clap::aspectRatioHint (2.166847)), "2166847x1000000");
    EXPECT_EQ (text (vl::clap::aspectRatioHint (2.0)), "2x1");
    EXPECT_EQ (text (vl::clap::aspectRatioHint (0.75)), "3x4");
    EXPECT_EQ (text (vl::clap::aspectRatioHint (0.0)), "0x0");
    EXPECT_EQ (text (vl::clap::aspectRatioHint (std::numeric_limits<double>::quiet_NaN())), "0x0");
}
