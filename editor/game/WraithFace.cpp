/*
 * Reduces a game frame to the values that decide which parts of the screen need repainting, and
 * compares two such summaries. `of` copies the rules' counters and overlay alphas and counts the
 * lit interference cells. It also takes each stroke colour's revision and covered area from the
 * frame and bounds the mountains and moon for the heading. `changedAreas` returns the whole screen
 * when the state or an overlay alpha differs. Otherwise it returns the old and new world and
 * horizon areas plus each fixed display rectangle whose value changed.
 */
#include "editor/game/WraithFace.h"

#include "editor/game/WraithGameRules.h"
#include "editor/game/WraithHud.h"
#include "editor/game/WraithScreen.h"

#include <algorithm>

namespace
{
using Area = juce::Rectangle<float>;
using namespace WraithHud;

const Area wholeScreen { 0.0f, 0.0f, WraithScreen::width, WraithScreen::height };

// A mitred joint reaches up to three widths past its corner; one unit more for the edge pixels.
constexpr float ridgeMargin = 4.0f, moonMargin = 1.5f, hudMargin = 1.0f, trianglesMargin = 3.5f;

// Each fixed rectangle encloses what `WraithGame` draws there: the score and sector texts at x
// 6..66, y 3..21, widened by the margin for edge pixels.
const Area scoreAndSector = Area (6, 3, 60, 18).expanded (hudMargin);
const Area radar = Area (radarX - radarRadius, radarY - radarRadius, 2 * radarRadius, 2 * radarRadius).expanded (2.0f);
// Cells are 6 wide at an 8-unit pitch, so the strip ends 2 units before the next pitch; with 3
// cells it is 22 wide.
const Area interferenceCellsArea = Area (204, 16, 8.0f * interferenceCells - 2, 4).expanded (hudMargin);
const Area startBox = Area (WraithScreen::startBoxX, WraithScreen::startBoxY, WraithScreen::startBoxWidth,
                            WraithScreen::startBoxHeight)
                          .expanded (hudMargin);
const Area finalScore = Area (0, 108, WraithScreen::width, 12).expanded (hudMargin);

Area livesArea (int lives)
{
    // The box spans from 4 units left of the last triangle's centre to 4 right of the first's, at
    // y 5 to 11, matching the drawn triangles. With zero lives it still covers the first triangle,
    // so the one that vanished gets repainted.
    const float left = lifeTriangleX (std::max (lives, 1) - 1) - 4.0f, right = lifeTriangleX (0) + 4.0f;
    return Area (left, 5, right - left, 6).expanded (trianglesMargin);
}

Area horizonArea (const WraithHorizon::MountainProfile& profile, float heading)
{
    const auto ridge = WraithHorizon::mountainRidge (profile, heading);
    // The lowest y is the ridge's highest point on screen, and the highest y its lowest. Together
    // with the first and last points' x they bound the ridge.
    const auto [low, high] = std::minmax_element (ridge.begin(), ridge.end(), [] (auto a, auto b) { return a.y < b.y; });
    auto area = Area::leftTopRightBottom (ridge.front().x, low->y, ridge.back().x, high->y).expanded (ridgeMargin);

    float moonX = 0;
    if (WraithHorizon::moonCentreX (heading, moonX))
    {
        constexpr float r = WraithHorizon::moonRadius;
        area = area.getUnion (Area (moonX - r, WraithHorizon::moonY - r, 2 * r, 2 * r).expanded (moonMargin));
    }
    // Intersecting with the screen keeps the ridge's margin and an off-edge moon from yielding
    // areas outside the screen.
    return area.getIntersection (wholeScreen);
}
} // namespace

WraithFace WraithFace::of (const WraithGameRules& game, const WraithHorizon::MountainProfile& profile,
                           const WraithFrame& frame)
{
    WraithFace f;
    f.gameState = game.gameState;
    f.tick = game.tick;
    f.score = game.score;
    f.sector = game.sector;
    f.lives = game.lives;
    // Only the number of lit cells is kept; `changedAreas` compares these counts.
    for (int i = 0; i < interferenceCells; ++i)
        f.litCells += interferenceCellLit (game.interference, i) ? 1 : 0;
    f.startBoxAlpha = WraithHud::startBoxAlpha (game.tick);
    // A finished flash or crack gives alpha 0, the same as none, so its end is one last change and
    // later frames compare equal.
    f.crackAlpha = game.crackTimer > 0 ? WraithHud::crackAlpha (game.crackTimer) : 0;
    f.flashAlpha = game.pickupFlash > 0 ? WraithHud::pickupFlashAlpha (game.pickupFlash) : 0;
    f.heading = game.playerHeading;
    for (const auto c : { WraithFrame::green, WraithFrame::red })
    {
        f.worldRevisions[c] = frame.revision (c);
        f.world[c] = frame.area (c);
    }
    f.horizon = horizonArea (profile, game.playerHeading);
    return f;
}

juce::RectangleList<float> WraithFace::changedAreas (const WraithFace& shown, const WraithFace& next)
{
    juce::RectangleList<float> areas;
    // The flash, the cracks and the state's overlays reach across the whole screen, so any change
    // in them repaints everything. The default `gameState` of -1 makes the first comparison with a
    // real face do the same.
    if (shown.gameState != next.gameState || shown.crackAlpha != next.crackAlpha || shown.flashAlpha != next.flashAlpha)
    {
        areas.add (wholeScreen);
        return areas;
    }

    // Both the old and new rectangles are added, so the old strokes are erased where they were and
    // the new ones painted where they are. Empty rectangles, from a colour without strokes, are
    // skipped.
    const auto both = [&areas] (Area a, Area b)
    {
        if (! a.isEmpty())
            areas.add (a);
        if (! b.isEmpty())
            areas.add (b);
    };
    for (size_t c = 0; c < next.world.size(); ++c)
        if (shown.worldRevisions[c] != next.worldRevisions[c])
            both (shown.world[c], next.world[c]);
    if (shown.heading != next.heading)
        both (shown.horizon, next.horizon);

    if (next.gameState != WraithGameRules::stateTitle) // the display shows while a game runs
    {
        if (shown.tick != next.tick)
            areas.add (radar); // the sweep turns on every tick
        if (shown.score != next.score || shown.sector != next.sector)
            areas.add (scoreAndSector);
        // The larger count covers every triangle that appeared or vanished; going from 3 lives to
        // 2 repaints the span of three.
        if (shown.lives != next.lives)
            areas.add (livesArea (std::max (shown.lives, next.lives)));
        if (shown.litCells != next.litCells)
            areas.add (interferenceCellsArea);
    }
    // These are the title and game-over screens, the states in which `drawOverlays` draws the
    // start box and, after a game, the final score.
    if (next.gameState != WraithGameRules::statePlaying && next.gameState != WraithGameRules::stateSignalLost)
    {
        if (shown.startBoxAlpha != next.startBoxAlpha)
            areas.add (startBox);
        if (shown.score != next.score)
            areas.add (finalScore);
    }
    return areas;
}
