#pragma once

#include "editor/look/EditorTexts.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

/** Where everything of the editor window goes, as a pure function of its size: the panel is
    100 layout units wide (a unit is a hundredth of the width) and about 46.13 units high.
    Controls take their places from the tables of editor/look/EditorTexts.h; each of x, y, width
    and height is the unit multiple truncated to whole pixels separately. */

/** The width-to-height ratio the window keeps (neither 2000/923 nor 1200/554). */
inline constexpr double editorAspectRatio = 2.166847;

/** The top of the keyboard strip, in units. */
inline constexpr float keyboardStripTop = 33.333332f;

/** A rectangle in layout units as whole pixels, each value truncated towards zero. */
juce::Rectangle<int> unitBounds (float x, float y, float w, float h, float unit) noexcept;

/** The preset display's rectangles in pixels. The keys, the star box and the click zones
    follow from the display: the zones beside the keys reach 2 units above and below it, so
    clicks just outside it still step presets. */
struct PresetDisplayLayout
{
    juce::Rectangle<float> display, inner;
    juce::Rectangle<float> upKey, downKey, starBox;
    juce::Rectangle<float> nextZone, previousZone, starZone, nameZone;
};

PresetDisplayLayout layoutPresetDisplay (float unit) noexcept;

struct EditorLayout
{
    float unit = 0.0f;
    std::array<juce::Rectangle<int>, editorText::panelFaders.size()> faders;
    std::array<juce::Rectangle<int>, editorText::panelSwitches.size()> switches;
    std::array<juce::Rectangle<int>, editorText::panelKnobs.size()> knobs;
    std::array<juce::Rectangle<int>, editorText::panelButtons.size()> buttons; // empty for the hidden ones
    juce::Rectangle<int> keyboard;
    juce::Rectangle<int> resizeCorner; // a square of two whole units at the bottom-right corner
    PresetDisplayLayout presetDisplay;
};

/** Everything depends on the width alone except the resize corner, which sits in the corner. */
EditorLayout layoutEditor (int width, int height) noexcept;

/** The size a new window opens at, from the global settings: 0, negative or missing sides
    give 1200 x 554; the width is kept inside 600 .. 2000 and the height is rounded from it
    at the window's ratio. */
juce::Point<int> openingEditorSize (int width, int height) noexcept;
