// The arithmetic of the game's drawing: the horizon, the head-up display and how the logical
// screen sits in the component. The fixed patterns were worked out by wraith_reference.py.
#include "editor/game/WraithCamera.h"
#include "editor/game/WraithHorizon.h"
#include "editor/game/WraithHud.h"
#include "editor/game/WraithScreen.h"

#include "tests/support/Pi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
} // namespace

TEST (WraithHorizon, TheMountainProfileComesFromItsSeed)
{
    // Seed 6531: 6531 ^ (6531 << 13) = 0x3307983; ^ (>> 17) = 0x330781B; ^ (<< 5) = 0x653F7B7B;
    // the low 16 bits 0x7B7B = 31611 give 16 + 31611 / 65536 x 26 = 28.54099.
    const auto profile = WraithHorizon::makeMountainProfile();
    const float firstFour[] = { 28.54099f, 5.47342f, 16.70975f, 5.53668f };
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR (profile[i], firstFour[i], 1.0e-4f) << i;
    // Even entries lie in [16, 42), as the seed's worked value shows with 16 + r / 65536 x 26, and
    // odd ones in [2, 8).
    for (size_t i = 0; i < profile.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_GE (profile[i], i % 2 == 0 ? 16.0f : 2.0f);
        EXPECT_LT (profile[i], i % 2 == 0 ? 42.0f : 8.0f);
    }
}

TEST (WraithHorizon, TheRidgeTurnsWithTheHeading)
{
    struct Row
    {
        float heading;
        int point; // x = -2 + 3 point
        float y;
    };
    const Row rows[] = {
        { 0.0f, 0, 92.43752f },   { 0.0f, 43, 80.95256f },   { 0.0f, 86, 80.64291f },
        { 1.0f, 0, 97.41552f },   { 1.0f, 43, 100.19796f },  { 1.0f, 86, 99.89717f },
        { -2.5f, 0, 91.75544f },  { -2.5f, 43, 83.74781f },  { -2.5f, 86, 74.85318f },
    };
    const auto profile = WraithHorizon::makeMountainProfile();
    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << row.heading << " " << row.point);
        const auto ridge = WraithHorizon::mountainRidge (profile, row.heading);
        // Ridge points are 3 apart from x -2, so point 86 is at x 256.
        EXPECT_EQ (ridge[size_t (row.point)].x, -2.0f + 3.0f * float (row.point));
        EXPECT_NEAR (ridge[size_t (row.point)].y, row.y, 2.0e-3f);
    }
    // A full turn shows the same ridge.
    const auto a = WraithHorizon::mountainRidge (profile, 1.0f);
    // Headings a full turn apart must give the same ridge within 2e-3.
    const auto b = WraithHorizon::mountainRidge (profile, 1.0f - 2.0f * pi);
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_NEAR (a[i].y, b[i].y, 2.0e-3f) << i;
}

TEST (WraithHorizon, TheMoonShowsWithinPointNineOfHeadingTwoPointFour)
{
    struct Row
    {
        float heading;
        bool shown;
        float x;
    };
    // The moon shows while the heading is within 0.9 of 2.4, at x = 128 - 150 tan (heading - 2.4):
    // 1.45 and 3.35 are 0.95 away and hidden, and 2.4 - 2 pi wraps to the centre.
    const Row rows[] = {
        { 2.4f, true, 128.0f },
        { 2.9f, true, 128.0f - 150.0f * 0.5463025f },  // tan 0.5
        { 1.6f, true, 128.0f + 150.0f * 1.0296386f },  // tan 0.8
        { 3.25f, true, 128.0f - 150.0f * 1.1383327f }, // tan 0.85
        { 1.45f, false, 0.0f },
        { 3.35f, false, 0.0f },
        { 2.4f - 2.0f * pi, true, 128.0f },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.heading);
        float x = -1.0f;
        EXPECT_EQ (WraithHorizon::moonCentreX (row.heading, x), row.shown);
        if (row.shown)
        {
            // x is checked only for rows where the moon shows.
            EXPECT_NEAR (x, row.x, 1.0e-3f);
        }
    }
}

TEST (WraithHud, RadarBlipsAroundThePlayer)
{
    struct Row
    {
        const char* name;
        float heading, x, z;
        bool shown;
        float bx, by;
    };
    // The player stands at (0, -18); 19 units of radar per 30 of arena.
    const Row rows[] = {
        { "30 ahead: on the rim", 0.0f, 0, 12, true, 128, 5 },
        { "31 ahead: beyond", 0.0f, 0, 13, false, 0, 0 },
        { "behind", 0.0f, 0, -28, true, 128, 24 + 19.0f / 3 },
        { "to the right", 0.0f, 15, -18, true, 128 + 9.5f, 24 },
        { "facing +x, ahead", pi / 2, 10, -18, true, 128, 24 - 19.0f / 3 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        WraithScreenPoint blip;
        // The radar is centred at (128, 24) with radius 19 for 30 arena units: 30 ahead reaches
        // the rim at y 5, 31 ahead is dropped, 10 behind gives 24 + 19 / 3, and 15 to the right
        // gives 128 + 9.5.
        EXPECT_EQ (WraithHud::radarBlip (WraithCamera (0.0f, -18.0f, row.heading), row.x, row.z, blip), row.shown);
        if (row.shown)
        {
            EXPECT_NEAR (blip.x, row.bx, 1.0e-3f);
            EXPECT_NEAR (blip.y, row.by, 1.0e-3f);
        }
    }

    // radarRim gives the rim point for an angle measured from the top toward the right.
    const auto top = WraithHud::radarRim (0.0f), right = WraithHud::radarRim (pi / 2);
    EXPECT_NEAR (top.x, 128.0f, 1.0e-4f);
    EXPECT_NEAR (top.y, 5.0f, 1.0e-4f);
    EXPECT_NEAR (right.x, 147.0f, 1.0e-4f);
    EXPECT_NEAR (right.y, 24.0f, 1.0e-4f);

    // The sweep is 0 at ticks 0 and 90 and pi at 45, half a turn.
    EXPECT_EQ (WraithHud::radarSweep (0), 0.0f);
    EXPECT_NEAR (WraithHud::radarSweep (45), pi, 1.0e-5f);
    EXPECT_EQ (WraithHud::radarSweep (90), 0.0f);
}

TEST (WraithHud, CountersBlinksAndFades)
{
    // Each life triangle sits 9 pixels left of the one before, from 244.
    EXPECT_EQ (WraithHud::lifeTriangleX (0), 244.0f);
    EXPECT_EQ (WraithHud::lifeTriangleX (1), 235.0f);
    EXPECT_EQ (WraithHud::lifeTriangleX (2), 226.0f);

    struct Cells
    {
        int interference, lit;
    };
    // The rows show cell i lights once interference exceeds 20 i: 20 lights one cell, 21 two, 81
    // five.
    for (const auto& row : { Cells { 0, 0 }, Cells { 20, 1 }, Cells { 21, 2 }, Cells { 40, 2 }, Cells { 80, 4 },
                             Cells { 81, 5 }, Cells { 100, 5 } })
    {
        int lit = 0;
        for (int i = 0; i < WraithHud::interferenceCells; ++i)
            lit += WraithHud::interferenceCellLit (row.interference, i) ? 1 : 0;
        EXPECT_EQ (lit, row.lit) << row.interference;
    }

    // Flag blips show for ticks 0 to 7, hide for 8 to 15 and show again at 16.
    for (int tick : { 0, 7, 16 })
        EXPECT_TRUE (WraithHud::flagBlipsShown (tick)) << tick;
    for (int tick : { 8, 15 })
        EXPECT_FALSE (WraithHud::flagBlipsShown (tick)) << tick;

    // The start box is at 242 through tick 14, drops to 115 at 15 and is back to 242 at 30.
    EXPECT_EQ (WraithHud::startBoxAlpha (0), 242);
    EXPECT_EQ (WraithHud::startBoxAlpha (14), 242);
    EXPECT_EQ (WraithHud::startBoxAlpha (15), 115);
    EXPECT_EQ (WraithHud::startBoxAlpha (30), 242);

    // Crack alpha grows in step with the ticks up to 40: 20 gives 0.375 x 255 = 95.6, rounded to
    // 96, and 1 gives 4.8, rounded to 5.
    EXPECT_EQ (WraithHud::crackAlpha (40), 191); // 0.75 x 255, rounded
    EXPECT_EQ (WraithHud::crackAlpha (20), 96);
    EXPECT_EQ (WraithHud::crackAlpha (1), 5);
    EXPECT_EQ (WraithHud::crackAlpha (0), 0);

    // The flash rises 0.3 x 255 / 12 per tick, so 1 gives 6.4, rounded to 6, and 40 reaches 255.
    EXPECT_EQ (WraithHud::pickupFlashAlpha (12), 77); // 0.3 x 255 = 76.5
    EXPECT_EQ (WraithHud::pickupFlashAlpha (1), 6);
    EXPECT_EQ (WraithHud::pickupFlashAlpha (40), 255);
    EXPECT_EQ (WraithHud::pickupFlashAlpha (0), 0);
}

TEST (WraithHud, TheCracksAreAFixedPattern)
{
    const std::vector<WraithScreenPoint> first = {
        { 128.0f, 108.0f }, { 109.3497f, 113.0555f }, { 103.2834f, 118.5584f }, { 92.0905f, 125.1447f },
        { 74.3568f, 144.1079f },
    };
    const std::vector<WraithScreenPoint> last = {
        { 128.0f, 108.0f }, { 123.9536f, 100.6186f }, { 118.3303f, 87.3607f }, { 106.3605f, 75.1498f },
        { 84.1565f, 67.6339f }, { 68.8594f, 55.1308f }, { 54.7736f, 47.7645f }, { 37.0058f, 44.5997f },
    };
    const int segments[] = { 4, 5, 6, 6, 7, 4, 6, 5, 7 };

    const auto& cracks = WraithHud::cracks();
    for (size_t i = 0; i < cracks.size(); ++i)
    {
        // Each crack starts at the screen centre (128, 108) and has one more point than it has
        // segments.
        EXPECT_EQ (cracks[i].size, segments[i] + 1) << i;
        EXPECT_EQ (cracks[i].points[0].x, 128.0f);
        EXPECT_EQ (cracks[i].points[0].y, 108.0f);
    }
    auto expectLine = [] (const WraithHud::CrackLine& line, const std::vector<WraithScreenPoint>& want) {
        ASSERT_EQ (line.size, int (want.size()));
        for (size_t i = 0; i < want.size(); ++i)
        {
            EXPECT_NEAR (line.points[i].x, want[i].x, 2.0e-3f) << i;
            EXPECT_NEAR (line.points[i].y, want[i].y, 2.0e-3f) << i;
        }
    };
    expectLine (cracks.front(), first);
    expectLine (cracks.back(), last);
}

TEST (WraithScreen, TheLogicalScreenIsScaledToFitAndCentred)
{
    struct Row
    {
        float width, height, scale, offsetX, offsetY;
    };
    // The logical screen is 256 x 200; the scale is the smaller of width / 256 and height / 200,
    // and the spare space is split evenly: at 1000 x 200 the scale is 1 and each side band is
    // (1000 - 256) / 2 = 372; at 531 x 554 the width limits it to 531 / 256.
    const Row rows[] = {
        { 512, 400, 2, 0, 0 },
        { 1000, 200, 1, 372, 0 },  // wide: empty bands at the sides
        { 256, 400, 1, 0, 100 },
        { 531, 554, 2.07421875f, 0, (554 - 200 * 2.07421875f) / 2 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << row.width << " x " << row.height);
        const auto s = WraithScreen::fit (row.width, row.height);
        EXPECT_TRUE (s.isDrawable());
        EXPECT_FLOAT_EQ (s.scale, row.scale);
        EXPECT_FLOAT_EQ (s.offsetX, row.offsetX);
        EXPECT_FLOAT_EQ (s.offsetY, row.offsetY);
    }

    const auto wide = WraithScreen::fit (1000, 200);
    // toLogical removes the offset and divides by the scale, so 372 + 66 comes back as 66.
    const auto p = wide.toLogical (372 + 66, 170);
    EXPECT_FLOAT_EQ (p.x, 66.0f);
    EXPECT_FLOAT_EQ (p.y, 170.0f);

    // A zero-sized component cannot be drawn, and toLogical then returns the origin.
    const auto none = WraithScreen::fit (0, 0);
    EXPECT_FALSE (none.isDrawable());
    const auto origin = none.toLogical (120, 170);
    EXPECT_EQ (origin.x, 0.0f);
    EXPECT_EQ (origin.y, 0.0f);
}

TEST (WraithScreen, TheStartBox)
{
    struct Row
    {
        float x, y;
        bool inside;
    };
    // The box covers x from 66 up to but not including 190 and y from 166 up to but not including
    // 184.
    const Row rows[] = {
        { 66, 166, true }, { 189.9f, 183.9f, true }, { 128, 175, true },
        { 65.9f, 170, false }, { 190, 170, false }, { 100, 165.9f, false }, { 100, 184, false }, { 0, 0, false },
    };
    for (const auto& row : rows)
        EXPECT_EQ (WraithScreen::inStartBox ({ row.x, row.y }), row.inside) << row.x << ", " << row.y;
}
