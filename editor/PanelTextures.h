#pragma once

#include <juce_graphics/juce_graphics.h>

/** The editor's two textures, each drawn from the framework's random generator with a fixed
    seed, so that every window shows exactly the same grain and weathering. */

/** The preset display's grain: 128 x 32 pixels, each black or white at an alpha below 0.05. */
juce::Image makeGrainImage();

/** The Ono-Sendai panel's weathered look for a w x h window: warm light, blotches, specks,
    darker edges, faint glows behind the controls and the two grooves, on transparent. The
    same size always gives the same image. Sizes below 1 are taken as 1. */
juce::Image renderPanelOverlayImage (int width, int height);
