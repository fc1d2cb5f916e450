/*
 * Reads whether up, down, left and right are held, in that order, from JUCE's current key state.
 */
#include "editor/game/JuceWraithKeySource.h"

#include <juce_gui_basics/juce_gui_basics.h>

WraithArrows JuceWraithKeySource::pollArrows()
{
    using juce::KeyPress;
    return { KeyPress::isKeyCurrentlyDown (KeyPress::upKey), KeyPress::isKeyCurrentlyDown (KeyPress::downKey),
             KeyPress::isKeyCurrentlyDown (KeyPress::leftKey), KeyPress::isKeyCurrentlyDown (KeyPress::rightKey) };
}
