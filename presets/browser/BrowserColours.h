#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vl
{
/** The preset browser's six colours, from their texts: the browser itself, its columns, its
    save and delete windows and the download panel all paint with these. */
struct BrowserColours
{
    juce::Colour background { 0xff000000 };
    juce::Colour panel { 0xff111111 };
    juce::Colour text { 0xffdddddd };
    juce::Colour dimText { 0xffaaaaaa };
    juce::Colour accent { 0xff0094d8 };
    juce::Colour highlight { 0xff50d2d7 };
};
} // namespace vl
