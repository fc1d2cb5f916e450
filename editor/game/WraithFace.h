#pragma once

#include "editor/game/WraithFrame.h"
#include "editor/game/WraithHorizon.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>

class WraithGameRules;

/** What one frame of the game shows, as far as it decides which parts of the screen change
    from one frame to the next: the state, where the world's strokes and the mountains lie, and
    the values the head-up display and the overlays show. Everything else on the screen (the
    titles, the help, the horizon's line, the radar's frame, the crosshair) stays as it is for
    as long as the state does. Areas are in logical screen units. */
struct WraithFace
{
    int gameState = -1; // none: nothing shown yet
    int tick = 0;
    int score = 0, sector = 0, lives = 0, litCells = 0;
    std::uint8_t startBoxAlpha = 0, crackAlpha = 0, flashAlpha = 0;
    float heading = 0.0f;
    std::array<int, 2> worldRevisions {};          // of the green and the red strokes
    std::array<juce::Rectangle<float>, 2> world {}; // where they lie
    juce::Rectangle<float> horizon;

    /** The face of the rules' current frame, whose world is `frame`. */
    static WraithFace of (const WraithGameRules& game, const WraithHorizon::MountainProfile& profile,
                          const WraithFrame& frame);

    /** The parts of the screen that differ between a frame showing `shown` and one showing
        `next`: the whole screen when nothing was shown yet, when the state changes and while a
        flash or the cracks fade; else each colour of the world's lines that moved and the
        mountains, where they were and are, and each part of the display whose value changed. */
    static juce::RectangleList<float> changedAreas (const WraithFace& shown, const WraithFace& next);
};
