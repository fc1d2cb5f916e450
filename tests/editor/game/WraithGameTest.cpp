// The game component: its keys and clicks, its pause while it does not show (on a private X
// server), and pixel probes of what it paints at two sizes.
#include "editor/game/WraithGame.h"

#include "core/processor/OmbrexAudioProcessor.h"
#include "editor/game/WraithScreen.h"
#include "tests/editor/EditorFixture.h"
#include "tests/editor/EditorWindowFixture.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/PictureDifference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

using ombrex::test::mouseAt;

namespace
{
/** Arrows as a test holds them, counting the polls. */
struct FakeKeys final : WraithKeySource
{
    WraithArrows pollArrows() override
    {
        ++polls;
        return held;
    }
    bool isViewable (void* window) override { return window != nullptr && viewable; }

    WraithArrows held;
    int polls = 0;
    bool viewable = true; // false: the host minimised its window
};

struct Game
{
    explicit Game (int width = 512, int height = 400)
    {
        auto fake = std::make_unique<FakeKeys>();
        keys = fake.get();
        game = std::make_unique<WraithGame> (*fixture.shared, std::move (fake));
        game->setSize (width, height);
    }

    WraithGameRules& rules() { return game->rules(); }
    WraithGameAudio& audio() { return fixture.processor->gameAudio; }

    /** A click at a point of the logical screen. */
    void click (float x, float y)
    {
        const auto s = WraithScreen::fit (float (game->getWidth()), float (game->getHeight()));
        game->mouseDown (mouseAt (*game, { s.offsetX + x * s.scale, s.offsetY + y * s.scale }));
    }

    ombrex::test::EditorFixture fixture;
    FakeKeys* keys = nullptr;
    std::unique_ptr<WraithGame> game;
};
} // namespace

TEST (WraithGame, WhichKeyPressesItTakes)
{
    Game g;
    const juce::KeyPress space (juce::KeyPress::spaceKey), escape (juce::KeyPress::escapeKey), up (juce::KeyPress::upKey),
        letter ('a');

    // On the title: Space only, so the host still sees Escape and the arrows.
    EXPECT_TRUE (g.game->keyPressed (space));
    EXPECT_FALSE (g.game->keyPressed (escape));
    EXPECT_FALSE (g.game->keyPressed (up));
    EXPECT_FALSE (g.game->keyPressed (letter));

    g.rules().startGame();
    EXPECT_TRUE (g.game->keyPressed (space));
    EXPECT_TRUE (g.game->keyPressed (escape));
    EXPECT_TRUE (g.game->keyPressed (juce::KeyPress (juce::KeyPress::leftKey)));
    EXPECT_FALSE (g.game->keyPressed (letter));
}

TEST (WraithGame, ClicksFireWhileAGameRuns)
{
    Game g;
    g.click (128.0f, 175.0f); // the start box
    ASSERT_EQ (g.rules().gameState, WraithGameRules::statePlaying);

    g.click (20.0f, 20.0f);
    EXPECT_EQ (g.audio().shotCount.load(), 1);
    g.click (20.0f, 20.0f); // the first shot still flies
    EXPECT_EQ (g.audio().shotCount.load(), 1);
}

//==============================================================================
namespace
{
/** The game on a window of a private X server, as the About page shows it. */
class WraithGameOnScreen : public testing::Test
{
protected:
    void SetUp() override
    {
        std::string problem;
        if (! ombrex::test::useOwnDisplay (problem))
            GTEST_SKIP() << "needs an X server for real windows: " << problem;
        g = std::make_unique<Game> (400, 300);
        window.setSize (400, 300);
        page.setSize (400, 300);
        page.addAndMakeVisible (*g->game);
        window.addAndMakeVisible (page);
        window.addToDesktop (0);
        window.setVisible (true);
    }

    void tick() { g->game->timerCallback(); }

    std::unique_ptr<Game> g;
    juce::Component window, page;
};
} // namespace

TEST_F (WraithGameOnScreen, TicksStepTheGameWithTheKeysOfThatTick)
{
    auto& rules = g->rules();
    ASSERT_TRUE (g->game->isShowing());
    EXPECT_TRUE (g->game->isTimerRunning());

    tick();
    EXPECT_EQ (rules.tick, 1);
    EXPECT_EQ (g->keys->polls, 0); // the arrows are read only in play

    // Space acts on the next tick.
    g->game->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey));
    EXPECT_EQ (rules.gameState, WraithGameRules::stateTitle);
    tick();
    EXPECT_EQ (rules.gameState, WraithGameRules::statePlaying);
    EXPECT_TRUE (g->audio().active.load());

    g->keys->held.right = true;
    const float heading = rules.playerHeading;
    tick();
    EXPECT_EQ (g->keys->polls, 1);
    EXPECT_NEAR (rules.playerHeading, heading + 0.055f, 1.0e-6f);

    g->game->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    tick();
    EXPECT_EQ (rules.gameState, WraithGameRules::stateTitle);
}

TEST_F (WraithGameOnScreen, AHiddenOrMinimisedWindowPausesTheGameAndItsDrone)
{
    auto& rules = g->rules();
    tick();
    rules.startGame();
    g->keys->held.up = true;
    tick();
    ASSERT_TRUE (g->audio().active.load());

    const struct
    {
        const char* what;
        juce::Component& hidden;
    } cases[] {
        { "the host hides the editor's window", window },
        // An ancestor without a window of its own tells the game nothing: its timer notices.
        { "a component between the window and the game is hidden", page },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const int ticks = rules.tick, polls = g->keys->polls;
        const float z = rules.playerZ;
        g->audio().resetRequested.store (false);

        c.hidden.setVisible (false);
        for (int i = 0; i < 5; ++i)
            tick();
        EXPECT_TRUE (g->game->isPaused());
        EXPECT_FALSE (g->audio().active.load());
        EXPECT_TRUE (g->audio().resetRequested.load());
        EXPECT_EQ (rules.tick, ticks);
        EXPECT_EQ (rules.playerZ, z);
        EXPECT_EQ (g->keys->polls, polls);
        EXPECT_TRUE (g->game->isTimerRunning());

        // Shown again, the game goes on where it was and the drone comes back.
        c.hidden.setVisible (true);
        tick();
        EXPECT_FALSE (g->game->isPaused());
        EXPECT_TRUE (g->audio().active.load());
        EXPECT_EQ (rules.tick, ticks + 1);
        EXPECT_GT (rules.playerZ, z);
    }

    // The host minimises its window, which the framework does not see in an embedded one.
    const int ticks = rules.tick;
    g->keys->viewable = false;
    tick();
    EXPECT_TRUE (g->game->isPaused());
    EXPECT_FALSE (g->audio().active.load());
    EXPECT_EQ (rules.tick, ticks);
    g->keys->viewable = true;
    tick();
    EXPECT_EQ (rules.tick, ticks + 1);
    EXPECT_TRUE (g->audio().active.load());

    // Off every window the timer stops.
    window.removeChildComponent (&page);
    EXPECT_TRUE (g->game->isPaused());
    EXPECT_FALSE (g->audio().active.load());
    EXPECT_FALSE (g->game->isTimerRunning());
}

TEST_F (WraithGameOnScreen, AGameShownAgainTakesTheKeysBack)
{
    auto& rules = g->rules();
    ASSERT_TRUE (ombrex::test::runMessageLoopUntil ([&] { return g->game->isShowing(); }));
    g->click (128, 175); // the start box
    ASSERT_TRUE (ombrex::test::runMessageLoopUntil ([&] { return g->game->hasKeyboardFocus (false); }));
    tick();
    ASSERT_EQ (rules.gameState, WraithGameRules::statePlaying);

    // The host hides the editor and shows it again: the game takes the focus back at once,
    // so Escape reaches it without a click (a click would fire).
    window.setVisible (false);
    tick();
    ASSERT_TRUE (ombrex::test::runMessageLoopUntil ([&] { return ! g->game->hasKeyboardFocus (false); }));
    window.setVisible (true);
    ASSERT_TRUE (ombrex::test::runMessageLoopUntil ([&] { return g->game->isShowing(); }));
    tick();
    EXPECT_TRUE (ombrex::test::runMessageLoopUntil ([&] { return g->game->hasKeyboardFocus (false); }));
    EXPECT_EQ (g->audio().shotCount.load(), 0);

    // On the title screen nothing takes the focus from the page.
    g->game->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    tick();
    ASSERT_EQ (rules.gameState, WraithGameRules::stateTitle);
    g->game->giveAwayKeyboardFocus();
    window.setVisible (false);
    tick();
    window.setVisible (true);
    tick();
    ombrex::test::runMessageLoopFor (50);
    EXPECT_FALSE (g->game->hasKeyboardFocus (false));
}

//==============================================================================
namespace
{
/** A painted game and where its logical screen lies in the picture. */
struct Picture
{
    Picture (WraithGame& game, const char* name)
        : image (ombrex::test::snapshotOf (game)),
          screen (WraithScreen::fit (float (game.getWidth()), float (game.getHeight())))
    {
        ombrex::test::saveSnapshot (image, name);
    }

    juce::Colour at (float x, float y) const
    {
        return image.getPixelAt (int (screen.offsetX + x * screen.scale), int (screen.offsetY + y * screen.scale));
    }

    /** Whether a pixel within `reach` logical units of (x, y) shows the colour (lines are thin
        and their edges blend into the black). */
    bool shows (float x, float y, juce::Colour colour, float reach = 0.6f) const
    {
        const int r = juce::jmax (1, int (reach * screen.scale));
        const int cx = int (screen.offsetX + x * screen.scale), cy = int (screen.offsetY + y * screen.scale);
        for (int py = cy - r; py <= cy + r; ++py)
            for (int px = cx - r; px <= cx + r; ++px)
                if (ombrex::test::near (image.getPixelAt (px, py), colour, 40))
                    return true;
        return false;
    }

    /** How many pixels of a logical rectangle show the colour, at least half covered (small
        text is mostly edges). */
    int count (juce::Rectangle<float> area, juce::Colour colour) const
    {
        int n = 0;
        for (float y = area.getY(); y < area.getBottom(); y += 1.0f / screen.scale)
            for (float x = area.getX(); x < area.getRight(); x += 1.0f / screen.scale)
                n += partly (at (x, y), colour) ? 1 : 0;
        return n;
    }

    static bool partly (juce::Colour pixel, juce::Colour colour)
    {
        const float k = float (pixel.getGreen()) / float (colour.getGreen());
        return k >= 0.5f && k <= 1.05f && std::abs (float (pixel.getRed()) - k * float (colour.getRed())) < 12.0f
               && std::abs (float (pixel.getBlue()) - k * float (colour.getBlue())) < 12.0f;
    }

    juce::Image image;
    WraithScreen screen;
};

/** A running game in an arena with one flag, crate and enemy at known places around the
    player at the start (0, -18), heading 0. */
void setUpHud (WraithGameRules& rules)
{
    rules.startGame();
    rules.obstacles.clear();
    rules.shots.clear();
    rules.flags.assign (1, WraithPickup { 0.0f, 0.0f, -3.0f, false }); // 15 ahead: radar (128, 14.5)
    rules.crates.assign (1, WraithPickup { -10.0f, 0.0f, -18.0f, false }); // radar (121.67, 24)
    WraithEnemy enemy;
    enemy.x = 10.0f; // radar (134.33, 24)
    enemy.z = -18.0f;
    rules.enemies.assign (1, enemy);
    rules.lives = 3;
    rules.interference = 40;
    rules.score = 1234;
    rules.tick = 16; // flags show on the radar; the sweep points away from the blips
}
} // namespace

TEST (WraithGameDrawing, TheHudAtTwoSizes)
{
    const struct
    {
        int width, height;
        const char* name;
    } sizes[] { { 512, 400, "wraith_hud_512x400" }, { 900, 300, "wraith_hud_900x300" } };

    for (const auto& size : sizes)
    {
        SCOPED_TRACE (size.name);
        Game g (size.width, size.height);
        setUpHud (g.rules());
        const Picture p (*g.game, size.name);
        const auto& c = *g.game;

        // Three lives from the right; no fourth.
        for (float t : { 244.0f, 235.0f, 226.0f })
            EXPECT_TRUE (p.shows (t, 11.0f, c.brightGreen)) << t;
        EXPECT_FALSE (p.shows (217.0f, 11.0f, c.brightGreen));

        // Interference 40 lights two cells; the third is an outline round a black middle.
        EXPECT_TRUE (ombrex::test::near (p.at (207.0f, 18.0f), c.alertRed));
        EXPECT_TRUE (ombrex::test::near (p.at (215.0f, 18.0f), c.alertRed));
        EXPECT_TRUE (ombrex::test::near (p.at (223.0f, 18.0f), juce::Colours::black));
        EXPECT_TRUE (p.shows (220.0f, 18.0f, c.darkGreen));

        // The radar: its rim, and the blips of the flag, the crate and the enemy.
        EXPECT_TRUE (p.shows (128.0f, 43.0f, c.darkGreen));
        EXPECT_TRUE (ombrex::test::near (p.at (128.0f, 14.5f), c.brightGreen, 12));
        EXPECT_TRUE (ombrex::test::near (p.at (121.67f, 24.0f), c.darkGreen.brighter (0.5f), 12));
        EXPECT_TRUE (ombrex::test::near (p.at (134.33f, 24.0f), c.alertRed, 12));

        // The score and the sector, in their greens.
        EXPECT_GT (p.count ({ 6, 3, 60, 10 }, c.brightGreen), 10);
        EXPECT_GT (p.count ({ 6, 13, 60, 8 }, c.darkGreen.brighter (0.3f)), 5);

        // Past the flag's blink the radar shows no flag.
        g.rules().tick = 8;
        const Picture blinked (*g.game, "wraith_hud_blink");
        EXPECT_TRUE (ombrex::test::near (blinked.at (128.0f, 14.5f), juce::Colours::black, 12));
    }

    // The wide component paints black bands beside the screen: it is opaque, so the page
    // beneath is not painted on every frame.
    Game wide (900, 300);
    EXPECT_TRUE (wide.game->isOpaque());
    const auto image = ombrex::test::snapshotOf (*wide.game);
    for (int x : { 100, 800 })
        EXPECT_EQ (image.getPixelAt (x, 150).getARGB(), 0xff000000) << x;
    EXPECT_EQ (image.getPixelAt (450, 150).getAlpha(), 255);
}

TEST (WraithGameDrawing, TheTitleHasNoHudAndTheSignalLostScreenIsTinted)
{
    Game g;
    setUpHud (g.rules());
    g.rules().gameState = WraithGameRules::stateTitle;
    g.rules().tick = 0; // the start box at its bright phase
    const Picture title (*g.game, "wraith_title");
    const auto& c = *g.game;
    EXPECT_FALSE (title.shows (244.0f, 11.0f, c.brightGreen));
    EXPECT_TRUE (ombrex::test::near (title.at (207.0f, 18.0f), juce::Colours::black));
    EXPECT_GT (title.count ({ 0, 62, 256, 22 }, c.brightGreen), 50);              // W R A I T H
    EXPECT_TRUE (title.shows (128.0f, 166.4f, c.brightGreen)); // the start box

    g.rules().gameState = WraithGameRules::stateSignalLost;
    const Picture lost (*g.game, "wraith_signal_lost");
    EXPECT_TRUE (ombrex::test::near (lost.at (40.0f, 50.0f), juce::Colour (56, 14, 10), 2))
        << lost.at (40.0f, 50.0f).toString();

    // The game-over screen shows the HUD, the title and the final score together.
    g.rules().gameState = WraithGameRules::stateGameOver;
    const Picture over (*g.game, "wraith_game_over");
    EXPECT_TRUE (over.shows (244.0f, 11.0f, c.brightGreen));
    EXPECT_GT (over.count ({ 0, 62, 256, 22 }, c.brightGreen), 50);
    EXPECT_GT (over.count ({ 0, 108, 256, 12 }, c.alertRed), 20);
}

//==============================================================================
namespace
{
/** A window's picture of the game, kept between ticks: on each tick only the areas the game
    asked to repaint are cleared and painted again, as the host's window does. */
struct WindowPicture
{
    explicit WindowPicture (WraithGame& gameToPaint)
        : game (gameToPaint), image (juce::Image::ARGB, game.getWidth(), game.getHeight(), true)
    {
        paint (game.getLocalBounds());
    }

    void paint (const juce::RectangleList<int>& areas)
    {
        for (const auto& area : areas)
            image.clear (area);
        const auto context = game.getLookAndFeel().createGraphicsContext (image, {}, areas);
        juce::Graphics g (*context);
        game.paintEntireComponent (g, true);
    }

    WraithGame& game;
    juce::Image image;
};

} // namespace

TEST (WraithGameDrawing, RepaintingOnlyWhatChangedKeepsThePicture)
{
    // The game's part of the About page at 600, 1200 and 2000 wide; the title's wandering
    // camera, a click on the start box, a game steered left and right (and standing still,
    // firing) through a pickup's flash, a hit, points, a new sector and rising interference
    // until the signal is lost and the game is over, and back to the title.
    for (const auto& [width, height] : { std::pair { 354, 277 }, { 708, 554 }, { 1180, 923 } })
    {
        Game g (width, height);
        WindowPicture window (*g.game);
        auto& rules = g.rules();
        double repainted = 0.0;
        int ticks = 0;

        const auto tick = [&] (const WraithKeys& keys, const std::string& name)
        {
            g.game->advance (keys);
            window.paint (g.game->lastChangedArea());
            for (const auto& area : g.game->lastChangedArea())
                repainted += double (area.getWidth() * area.getHeight()) / double (width * height);
            ++ticks;
            if (ticks % 15 != 0)
                return;

            SCOPED_TRACE (name + " at " + std::to_string (width) + ", tick " + std::to_string (ticks));
            const auto whole = ombrex::test::snapshotOf (*g.game);
            if (ticks % 60 == 0)
                ombrex::test::saveSnapshot (window.image,
                                            juce::String ("wraith-repainted-") + name + "-" + juce::String (width));
            const auto d = ombrex::test::differenceOf (window.image, whole);
            EXPECT_LE (d.largest, 2);
            EXPECT_LE (d.pixels, width * height / 2000);
        };

        WraithKeys keys;
        for (int i = 0; i < 120; ++i)
            tick (keys, "title");

        g.click (128.0f, 175.0f);
        ASSERT_EQ (rules.gameState, WraithGameRules::statePlaying);
        window.paint (g.game->lastChangedArea());
        for (int i = 0; rules.gameState != WraithGameRules::stateGameOver && i < 300; ++i)
        {
            // Standing still for a while, only the enemies and the shots move.
            const bool still = i >= 50 && i < 90;
            if (i == 60 || i == 75)
                g.click (128.0f, 100.0f); // fires
            keys.arrows.up = ! still;
            keys.arrows.left = ! still && (i / 40) % 2 == 0;
            keys.arrows.right = ! still && ! keys.arrows.left && i > 100;
            if (rules.gameState == WraithGameRules::statePlaying)
                rules.interference = std::min (i * 3 / 4, 100);
            if (i == 30)
                rules.pickupFlash = 20;
            if (i == 70)
            {
                rules.crackTimer = 40;
                --rules.lives;
            }
            if (i == 110)
                rules.score += 250;
            if (i == 130)
                ++rules.sector;
            if (i == 150) // the losing hit
            {
                rules.lives = 0;
                rules.deathCountdown = 45;
                rules.gameState = WraithGameRules::stateSignalLost;
            }
            tick (keys, rules.gameState == WraithGameRules::statePlaying ? "playing" : "lost");
        }
        EXPECT_EQ (rules.gameState, WraithGameRules::stateGameOver);
        for (int i = 0; i < 45; ++i)
            tick (keys, "over");

        g.game->returnToTitle();
        window.paint (g.game->lastChangedArea());
        for (int i = 0; i < 15; ++i)
            tick (keys, "title-again");

        // Most frames leave much of the screen as it was painted.
        EXPECT_LT (repainted / ticks, 0.85);
    }
}
