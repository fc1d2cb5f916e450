#pragma once

#include <juce_core/juce_core.h>

/** Whether the embedded font file of a role (see FontRoles.h) has a glyph for every character
    of a text, white space aside. The framework draws a character its typeface lacks as the
    font's empty box and looks no further, so whoever draws text from outside (a preset's
    name) asks this first and picks another role when the answer is no. Message thread only. */
bool embeddedFontHasGlyphsFor (int role, const juce::String& text);
