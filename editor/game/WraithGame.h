#pragma once

#include "editor/game/WraithFace.h"
#include "editor/game/WraithFrame.h"
#include "editor/game/WraithGameRules.h"
#include "editor/game/WraithHorizon.h"
#include "editor/game/WraithKeySource.h"
#include "editor/game/WraithScene.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class SharedInterface;

/** The hidden arcade game of the About page: a green-on-black vector cockpit view over the
    rules of WraithGameRules, stepped by a 33 ms timer while the game shows.

    The arrows are polled from the key source on each play tick, so they steer whatever holds
    the keyboard focus; Space and Escape arrive as key presses on the focused game and act on
    the next tick. A click fires while a game runs; on the title and game-over screens a click
    on the start box starts a game and any other click closes the About page.

    Each tick repaints only what changed since the last (the world and the mountains where they
    were and are, the parts of the display whose values changed); what stands still stays on the
    window as it was painted.

    The game pauses, and its drone falls silent, whenever it does not show: the About page
    closed, or the editor hidden or minimised; it resumes where it was when it shows again.
    Message thread only. */
class WraithGame : public juce::Component,
                   public juce::Timer
{
public:
    static constexpr int tickMs = 33;

    /** The sounds go to the processor's game sound generator. */
    explicit WraithGame (SharedInterface& shared, std::unique_ptr<WraithKeySource> keys = makeWraithKeySource());
    ~WraithGame() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void timerCallback() override;

    /** 0 title, 1 playing, 2 signal lost, 3 game over; the About page follows it. */
    int gameState() const noexcept { return game.gameState; }
    void returnToTitle();

    /** One tick of the game with these keys: steps the rules and repaints what changed. The
        timer's ticks come here while the game shows. */
    void advance (const WraithKeys& keys);

    /** The part of the component the last change asked to repaint. */
    const juce::RectangleList<int>& lastChangedArea() const noexcept { return changedArea; }

    WraithGameRules& rules() noexcept { return game; }
    const WraithGameRules& rules() const noexcept { return game; }

    /** Whether the game stands still because it does not show. */
    bool isPaused() const noexcept { return ! shown; }

    const juce::Colour brightGreen { 0xff3bff7a }; // vector lines, the HUD, flags on the radar
    const juce::Colour darkGreen { 0xff1f7a3c };   // mountains, moon, outlines
    const juce::Colour alertRed { 0xffff4030 };    // enemies, debris, enemy shots, interference
    const juce::Colour paleGreen { 0xffdfffe8 };   // screen cracks

private:
    /** Pauses or resumes the game as it stops or starts showing. An ancestor hidden by the
        host, or a minimised window, tells the game nothing, so the timer runs (and looks on
        every tick) while the game is visible on a window, and stops once it is not. */
    void followShowing();

    /** Builds the current frame and repaints what differs from the frame asked for before. */
    void refresh();
    void buildFrame();

    void drawHorizon (juce::Graphics& g) const;
    void drawHud (juce::Graphics& g) const;
    void drawOverlays (juce::Graphics& g) const;
    juce::Font gameFont (float height) const;

    SharedInterface& shared;
    std::unique_ptr<WraithKeySource> keys;
    WraithGameRules game;
    WraithScene scene;
    WraithFrame frame;
    const WraithHorizon::MountainProfile mountainProfile;
    WraithFace shownFace; // the frame last asked for
    juce::RectangleList<int> changedArea;
    bool spacePressed = false, escapePressed = false;
    bool shown = false;

    JUCE_DECLARE_NON_COPYABLE (WraithGame)
};
