#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace vl
{
/** Where the preset browser's parts go, as pure functions of its size: the strip of nine
    command buttons at the left, up to four library columns beside it. Every value is in
    layout units of one hundredth of the browser's width. */

/** A command button: its component id, its rectangle in units, whether its face is an icon
    (else its label) and whether it lights in the highlight colour while pressed (else the
    accent colour). */
struct BrowserButtonPlace
{
    int id;
    float x, y, w, h;
    bool icon;
    bool highlightWhenPressed;
};

/** The nine buttons by component id. */
extern const std::array<BrowserButtonPlace, 9> browserButtons;

/** The order in which the panel paints them. */
extern const std::array<int, 9> browserButtonPaintOrder;

/** The download button, laid out and painted only while the download is offered. */
constexpr int downloadButtonId = 6;

constexpr int maxBrowserColumns = 4;

struct BrowserLayout
{
    float unit = 9.0f;
    float columnWidth = 0.0f;
    float stripEdge = 0.0f;                                        ///< x of the strip's edge line
    std::array<juce::Rectangle<int>, maxBrowserColumns> columns;   ///< the bounds column k takes
    std::array<juce::Rectangle<int>, 9> buttons;                   ///< by id; empty for 6 when not offered
};

/** Where the strip tells of a failed import or export: below its last button. */
juce::Rectangle<float> browserNoticeArea (float unit);

/** The layout of a browser of this size. */
BrowserLayout layoutBrowser (int width, int height, bool downloadOffered);

/** A rectangle as component bounds: x, y, width and height each rounded to the nearest
    integer. */
juce::Rectangle<int> roundedBounds (juce::Rectangle<float> area);
} // namespace vl
