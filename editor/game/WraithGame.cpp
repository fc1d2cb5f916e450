/*
 * Runs the game as a component. While the component is visible on a peer, a timer ticks every
 * `tickMs`, but it steps the game only while the window is really showing. Key presses are latched
 * between ticks and handed over with the polled arrows. Each step or start rebuilds the scene and
 * the stroked frame, sums it up as a `WraithFace` and repaints only the areas that differ from the
 * last face, scaled from logical units to the component. `paint` draws the horizon, the world, the
 * display while a game runs and the state's overlays, all under the transform that fits the
 * logical screen.
 */
#include "editor/game/WraithGame.h"

#include "core/processor/OmbrexAudioProcessor.h"
#include "editor/look/EditorTexts.h"
#include "editor/SharedInterface.h"
#include "editor/game/WraithCamera.h"
#include "editor/game/WraithHud.h"
#include "editor/game/WraithScreen.h"

#include <utility>

namespace
{
using juce::Rectangle;

constexpr float screenW = WraithScreen::width, screenH = WraithScreen::height;

void strokePath (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float width)
{
    g.setColour (colour);
    // Mitred joins and butt caps keep line ends at their points; only the mitres reach past a
    // corner, which the repaint margins allow for.
    g.strokePath (path, juce::PathStrokeType (width, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void line (juce::Graphics& g, WraithScreenPoint a, WraithScreenPoint b, juce::Colour colour, float width)
{
    juce::Path path;
    path.startNewSubPath (a.x, a.y);
    path.lineTo (b.x, b.y);
    strokePath (g, path, colour, width);
}

void fillSquare (juce::Graphics& g, WraithScreenPoint centre, float side, juce::Colour colour)
{
    g.setColour (colour);
    g.fillRect (Rectangle<float> (centre.x - side / 2, centre.y - side / 2, side, side));
}

// A score of 1234 becomes "001234"; a score of more than six digits is kept whole, since padding
// only adds characters.
juce::String scoreText (int score) { return juce::String (score).paddedLeft ('0', 6); }

/** A key press as the game tells keys apart. */
WraithKey kindOf (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::spaceKey)
        return WraithKey::space;
    if (code == juce::KeyPress::escapeKey)
        return WraithKey::escape;
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey
        || code == juce::KeyPress::rightKey)
        return WraithKey::arrow;
    return WraithKey::other;
}
} // namespace

WraithGame::WraithGame (SharedInterface& sharedToUse, std::unique_ptr<WraithKeySource> keySource)
    : shared (sharedToUse),
      keys (std::move (keySource)),
      game (sharedToUse.processor->gameAudio),
      mountainProfile (WraithHorizon::makeMountainProfile())
{
    setWantsKeyboardFocus (true);
    setOpaque (true); // black bands beside the screen, so the page beneath need not be painted
}

WraithGame::~WraithGame()
{
    stopTimer();
    // The timer stops first so that no tick runs during destruction; the game is then told it is
    // no longer showing.
    game.showingChanged (false);
}

void WraithGame::mouseDown (const juce::MouseEvent& e)
{
    // During play or after the signal is lost, a click fires anywhere. It also takes the focus so
    // that keys reach the game.
    if (game.gameState == WraithGameRules::statePlaying || game.gameState == WraithGameRules::stateSignalLost)
    {
        grabKeyboardFocus();
        game.playerFire();
        return;
    }

    const auto screen = WraithScreen::fit (float (getWidth()), float (getHeight()));
    // The click is mapped into logical units with the same fit `paint` uses. Refreshing at once
    // shows the new game without waiting for the next tick.
    if (WraithScreen::inStartBox (screen.toLogical (e.position.x, e.position.y)))
    {
        grabKeyboardFocus();
        game.startGame();
        refresh();
    }
    else if (auto* page = getParentComponent())
    {
        if (auto* editor = page->getParentComponent())
            editor->removeChildComponent (page);
    }
}

void WraithGame::visibilityChanged() { followShowing(); }

void WraithGame::parentHierarchyChanged() { followShowing(); }

void WraithGame::followShowing()
{
    auto* peer = getPeer();
    // Showing needs more than JUCE's `isShowing`: the key source must also find the native window
    // viewable.
    const bool showing = isShowing() && peer != nullptr && keys->isViewable (peer->getNativeHandle());
    // The game hears only about changes, so a repeated call with the same answer does nothing.
    if (showing != shown)
    {
        shown = showing;
        game.showingChanged (showing);

        // Hiding the window took the keyboard focus away; a game shown again takes it back,
        // so Space and Escape reach it without a click (which would fire).
        if (showing && game.isRunning())
            grabKeyboardFocus();
    }

    // The timer keeps running while the component is visible on a peer even when the window is not
    // viewable. This is what lets `followShowing` notice when the window comes back.
    if (isVisible() && peer != nullptr)
    {
        if (! isTimerRunning())
            startTimer (tickMs);
    }
    else
    {
        stopTimer();
    }
}

bool WraithGame::keyPressed (const juce::KeyPress& key)
{
    const auto kind = kindOf (key);
    // The presses are ORed in, so a press between ticks is kept until `timerCallback` reads and
    // clears it.
    spacePressed = spacePressed || kind == WraithKey::space;
    escapePressed = escapePressed || kind == WraithKey::escape;
    // Returning false for a key the rules do not consume lets JUCE offer it to the parent
    // components.
    return game.consumesKey (kind);
}

void WraithGame::timerCallback()
{
    followShowing();
    if (! shown)
        return;

    WraithKeys tickKeys;
    // Arrows are polled only during play; in every other state `tickKeys.arrows` keeps its
    // default.
    if (game.gameState == WraithGameRules::statePlaying)
        tickKeys.arrows = keys->pollArrows();
    // `std::exchange` reads and clears in one step, so each press reaches exactly one tick.
    tickKeys.spacePressed = std::exchange (spacePressed, false);
    tickKeys.escapePressed = std::exchange (escapePressed, false);
    advance (tickKeys);
}

void WraithGame::returnToTitle()
{
    game.returnToTitle();
    refresh();
}

void WraithGame::advance (const WraithKeys& tickKeys)
{
    game.step (tickKeys);
    refresh();
}

void WraithGame::buildFrame()
{
    scene.build (game);
    frame.build (scene);
}

void WraithGame::refresh()
{
    buildFrame();
    const auto next = WraithFace::of (game, mountainProfile, frame);
    const auto areas = WraithFace::changedAreas (shownFace, next);
    // The new face becomes the reference for the next refresh before any repaint is requested.
    shownFace = next;

    changedArea.clear();
    const auto screen = WraithScreen::fit (float (getWidth()), float (getHeight()));
    const auto toComponent = juce::AffineTransform::scale (screen.scale).translated (screen.offsetX, screen.offsetY);
    // For example, with a scale of 3 and an offset of (10, 0), the score area (5, 2, 62, 20) maps
    // to (25, 6, 186, 60). It is then rounded out to whole pixels and grown to (24, 5, 188, 62).
    for (const auto& area : areas) // a pixel more all round for the edges' smoothing
        changedArea.add (area.transformedBy (toComponent).getSmallestIntegerContainer().expanded (1));
    // Areas that map past the component, such as beside a letterboxed screen, are cut to its
    // bounds before repainting.
    changedArea.clipTo (getLocalBounds());
    for (const auto& area : changedArea)
        repaint (area);
}

juce::Font WraithGame::gameFont (float height) const { return shared.fontByRole (editorText::about::gameRole, height); }

void WraithGame::paint (juce::Graphics& g)
{
    // Black fills the bands beside the fitted screen, as `setOpaque` in the constructor requires.
    g.fillAll (juce::Colours::black);
    const auto screen = WraithScreen::fit (float (getWidth()), float (getHeight()));
    if (! screen.isDrawable())
        return;

    juce::Graphics::ScopedSaveState saved (g);
    g.addTransform (juce::AffineTransform::scale (screen.scale).translated (screen.offsetX, screen.offsetY));
    // Strokes folded beyond the screen's sides are clipped here, so they never paint into the
    // black bands.
    g.reduceClipRegion (Rectangle<int> (0, 0, int (screenW), int (screenH)));

    drawHorizon (g);
    // `frame.build` compares the new polygons with the stroked ones and restrokes only when they
    // differ.
    buildFrame(); // the frame the last tick built, unless the game changed since
    frame.paint (g, brightGreen, alertRed);
    if (game.isRunning())
        drawHud (g);
    drawOverlays (g);
}

void WraithGame::drawHorizon (juce::Graphics& g) const
{
    const auto ridge = WraithHorizon::mountainRidge (mountainProfile, game.playerHeading);
    juce::Path mountains;
    mountains.startNewSubPath (ridge[0].x, ridge[0].y);
    for (size_t i = 1; i < ridge.size(); ++i)
        mountains.lineTo (ridge[i].x, ridge[i].y);
    strokePath (g, mountains, darkGreen, 1.0f);

    g.setColour (darkGreen.brighter (0.2f));
    // The horizon line is 0.8 tall around y = 108, the camera's `horizonY`.
    g.fillRect (Rectangle<float> (0, 107.6f, screenW, 0.8f));

    float moonX = 0;
    if (WraithHorizon::moonCentreX (game.playerHeading, moonX))
    {
        constexpr float r = WraithHorizon::moonRadius;
        juce::Path moon;
        // An open arc from 0.6 to 3.7 radians, drawn as a new sub-path.
        moon.addCentredArc (moonX, WraithHorizon::moonY, r, r, 0.0f, 0.6f, 3.7f, true);
        strokePath (g, moon, darkGreen, 0.9f);
    }
}

void WraithGame::drawHud (juce::Graphics& g) const
{
    using namespace WraithHud;
    using editorText::about::gameSector;

    g.setColour (brightGreen);
    g.setFont (gameFont (8.0f));
    // The score and sector texts lie inside the rectangle `WraithFace` repaints when either value
    // changes.
    g.drawText (scoreText (game.score), Rectangle<float> (6, 3, 60, 10), juce::Justification::centredLeft, false);

    g.setColour (darkGreen.brighter (0.3f));
    g.setFont (gameFont (6.0f));
    g.drawText (gameSector + juce::String (game.sector), Rectangle<float> (6, 13, 60, 8), juce::Justification::centredLeft,
                false);

    for (int i = 0; i < game.lives; ++i)
    {
        const float t = lifeTriangleX (i);
        juce::Path triangle;
        // The apex is at (t, 5) and the base runs from t - 4 to t + 4 at y = 11, the 8 x 6 box
        // that `livesArea` assumes.
        triangle.addTriangle (t, 5, t + 4, 11, t - 4, 11);
        strokePath (g, triangle, brightGreen, 0.9f);
    }

    for (int i = 0; i < interferenceCells; ++i)
    {
        // Cell i starts at x = 204 + 8i and is 6 wide, so cell 2 covers 220..226.
        const Rectangle<float> cell (204.0f + 8.0f * float (i), 16, 6, 4);
        if (interferenceCellLit (game.interference, i))
        {
            g.setColour (alertRed);
            g.fillRect (cell);
        }
        else
        {
            g.setColour (darkGreen);
            g.drawRect (cell, 0.7f);
        }
    }

    juce::Path rim;
    rim.addEllipse (radarX - radarRadius, radarY - radarRadius, 2 * radarRadius, 2 * radarRadius);
    strokePath (g, rim, darkGreen, 0.8f);
    const WraithScreenPoint centre { radarX, radarY };
    line (g, centre, radarRim (-radarHalfCone), darkGreen, 0.6f);
    line (g, centre, radarRim (radarHalfCone), darkGreen, 0.6f);
    // The sweep follows the tick at half alpha, which is why the radar area is repainted on every
    // tick.
    line (g, centre, radarRim (radarSweep (game.tick)), brightGreen.withAlpha ((juce::uint8) 0x80), 0.8f);

    // Blips are placed relative to the player's pose and drawn only where `radarBlip` returns
    // true.
    const WraithCamera camera (game.playerX, game.playerZ, game.playerHeading);
    WraithScreenPoint blip;
    for (const auto& crate : game.crates)
        if (! crate.taken && radarBlip (camera, crate.x, crate.z, blip))
            fillSquare (g, blip, 1.6f, darkGreen.brighter (0.5f));
    for (const auto& enemy : game.enemies)
        if (enemy.alive && radarBlip (camera, enemy.x, enemy.z, blip))
            fillSquare (g, blip, 2.2f, alertRed);
    // Flags are drawn only on ticks for which `flagBlipsShown` holds.
    if (flagBlipsShown (game.tick))
        for (const auto& flag : game.flags)
            if (! flag.taken && radarBlip (camera, flag.x, flag.z, blip))
                fillSquare (g, blip, 2.2f, brightGreen);
}

void WraithGame::drawOverlays (juce::Graphics& g) const
{
    using namespace WraithHud;
    namespace text = editorText::about;
    const Rectangle<float> whole (0, 0, screenW, screenH);

    if (game.gameState == WraithGameRules::statePlaying)
    {
        g.setColour (brightGreen.withAlpha ((juce::uint8) 0xcc));
        // The four bars leave a gap around (128, 108), the camera's screen centre: they reach 4
        // units from it on each side across and down.
        for (const auto& bar : { Rectangle<float> (119, 107.6f, 5, 0.8f), Rectangle<float> (132, 107.6f, 5, 0.8f),
                                 Rectangle<float> (127.6f, 99, 0.8f, 5), Rectangle<float> (127.6f, 112, 0.8f, 5) })
            g.fillRect (bar);
        g.setColour (brightGreen.withAlpha ((juce::uint8) 0x59));
        g.fillRect (Rectangle<float> (114, 107.7f, 3, 0.6f));
        g.fillRect (Rectangle<float> (139, 107.7f, 3, 0.6f));
    }

    if (game.crackTimer > 0)
    {
        juce::Path crackPath;
        // All cracks go into one path, so they are stroked once with a single fading alpha.
        for (const auto& crack : cracks())
        {
            crackPath.startNewSubPath (crack.points[0].x, crack.points[0].y);
            for (int i = 1; i < crack.size; ++i)
                crackPath.lineTo (crack.points[size_t (i)].x, crack.points[size_t (i)].y);
        }
        strokePath (g, crackPath, paleGreen.withAlpha (crackAlpha (game.crackTimer)), 0.9f);
    }

    if (game.pickupFlash > 0)
    {
        g.setColour (brightGreen.withAlpha (pickupFlashAlpha (game.pickupFlash)));
        // The flash fills the whole screen, which is why any change in its alpha repaints
        // everything.
        g.fillRect (whole);
    }

    if (game.gameState == WraithGameRules::stateSignalLost)
    {
        g.setColour (alertRed.withAlpha ((juce::uint8) 0x38));
        g.fillRect (whole);
    }

    // Past this point only the title and game-over screens draw.
    if (game.gameState == WraithGameRules::statePlaying || game.gameState == WraithGameRules::stateSignalLost)
        return;

    g.setColour (brightGreen);
    g.setFont (gameFont (20.0f));
    g.drawText (text::gameTitle, Rectangle<float> (0, 62, screenW, 22), juce::Justification::centred, false);

    if (game.gameState == WraithGameRules::stateGameOver)
    {
        g.setColour (alertRed);
        g.setFont (gameFont (10.0f));
        // This line fills the `finalScore` rectangle (0, 108, width, 12) that `WraithFace`
        // repaints when the score changes.
        g.drawText (text::gameSignalLost + juce::String (game.score), Rectangle<float> (0, 108, screenW, 12),
                    juce::Justification::centred, false);
    }

    const Rectangle<float> startBox (WraithScreen::startBoxX, WraithScreen::startBoxY, WraithScreen::startBoxWidth,
                                     WraithScreen::startBoxHeight);
    // The box's alpha follows the tick, which is why the face keeps `startBoxAlpha`.
    g.setColour (brightGreen.withAlpha (startBoxAlpha (game.tick)));
    g.drawRect (startBox, 0.8f);
    g.setFont (gameFont (8.0f));
    g.drawText (text::gameStart, startBox, juce::Justification::centred, false);

    g.setColour (darkGreen.brighter (0.3f));
    g.setFont (gameFont (6.0f));
    g.drawText (text::gameHelp, Rectangle<float> (0, 187, screenW, 8), juce::Justification::centred, false);
}
