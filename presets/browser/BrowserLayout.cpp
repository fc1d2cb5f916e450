/*
 * Places the browser's parts from its pixel size. One unit is a hundredth of the width, the button
 * strip takes the first 18 units, and the rest splits into four equal columns.
 */
#include "presets/browser/BrowserLayout.h"

namespace vl
{
const std::array<BrowserButtonPlace, 9> browserButtons { {
    { 0, 2.0f, 16.25f, 6.75f, 2.75f, true, true },     // Copy To Clipboard
    { 1, 9.25f, 16.25f, 6.75f, 2.75f, true, true },    // Paste From Clipboard
    { 2, 2.0f, 19.5f, 14.0f, 2.75f, false, false },    // Import Preset / Zip
    { 3, 2.0f, 22.75f, 14.0f, 2.75f, false, false },   // Export
    { 4, 2.0f, 13.0f, 14.0f, 2.75f, false, false },    // Delete
    { 5, 2.0f, 9.75f, 14.0f, 2.75f, false, false },    // Save Preset
    { 6, 2.0f, 26.0f, 14.0f, 2.75f, false, false },    // Download Factory Content
    { 7, 2.0f, 2.0f, 6.75f, 2.75f, false, true },      // Cancel
    { 8, 9.25f, 2.0f, 6.75f, 2.75f, false, true },     // Close
} };

const std::array<int, 9> browserButtonPaintOrder { { 5, 4, 3, 2, 6, 0, 1, 7, 8 } };

juce::Rectangle<int> roundedBounds (juce::Rectangle<float> area)
{
    return { juce::roundToInt (area.getX()), juce::roundToInt (area.getY()),
             juce::roundToInt (area.getWidth()), juce::roundToInt (area.getHeight()) };
}

juce::Rectangle<float> browserNoticeArea (float unit)
{
    return { 2.0f * unit, 29.5f * unit, 14.0f * unit, 6.0f * unit };
}

BrowserLayout layoutBrowser (int width, int height, bool downloadOffered)
{
    BrowserLayout layout;
    const auto u = (float) width * 0.01f;
    const auto W = (float) width, H = (float) height;
    layout.unit = u;
    layout.stripEdge = 18.0f * u;
    // For a 600 x 400 browser, u = 6, the strip ends at x = 108, and each column is (600 - 108) /
    // 4 = 123 wide.
    layout.columnWidth = (W - 18.0f * u) * 0.25f;

    for (int k = 0; k < maxBrowserColumns; ++k)
    {
        const auto x = 18.0f * u + (float) k * layout.columnWidth;
        // Each column is inset by one unit on every side, with width and height clamped at zero.
        // Column 0 of the 600 x 400 browser gets (114, 6, 111, 388).
        layout.columns[(size_t) k] = roundedBounds ({ x + u, u, std::max (0.0f, layout.columnWidth - 2.0f * u),
                                                     std::max (0.0f, H - 2.0f * u) });
    }

    for (const auto& button : browserButtons)
        if (button.id != downloadButtonId || downloadOffered)
            layout.buttons[(size_t) button.id] = roundedBounds ({ button.x * u, button.y * u, button.w * u, button.h * u });

    return layout;
}
} // namespace vl
