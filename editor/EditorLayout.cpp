/*
 * Computes where every part of the editor goes in pixels from the window size alone. A unit is a
 * hundredth of the width. Each control's table position in units is multiplied by it and truncated
 * to pixels, while the preset display's float rectangles are first derived from a few constants in
 * units and scaled at the end. openingEditorSize turns a stored size into a width within limits
 * and a height rounded from it at the fixed ratio.
 */
#include "editor/EditorLayout.h"

#include "core/globals/GlobalSettingsFile.h"

#include <cmath>

namespace
{
// The keyboard strip's rectangle in units.
constexpr float keyboardX = 2.0f, keyboardY = 34.5333f, keyboardW = 82.4f, keyboardH = 10.4f;

// The preset display in units; the rest of its rectangles follow from it.
constexpr float displayX = 38.0f, displayY = 28.4f, displayW = 24.0f, displayH = 3.9f;
// How far the display's khaki face sits inside its dark frame, in units.
constexpr float displayInset = 0.45f;
constexpr float keyInsetFromRight = 3.85f, keyW = 3.4f, keyH = 1.2f;
constexpr float upKeyBelowTop = 0.2f, downKeyBelowUp = 0.25f;
constexpr float starBoxLeftOfKeys = 2.45f, starBoxW = 2.05f;
constexpr float zoneReach = 2.0f, starZoneLeftOfBox = 1.0f;

// Clamps width and height at zero, so a derived rectangle with a negative extent comes out empty
// rather than inverted.
juce::Rectangle<float> nonNegative (float x, float y, float w, float h) noexcept
{
    return { x, y, std::max (0.0f, w), std::max (0.0f, h) };
}
} // namespace

juce::Rectangle<int> unitBounds (float x, float y, float w, float h, float unit) noexcept
{
    // Each value is truncated on its own: with a unit of 12, x = 2.05 gives 24.6, which becomes
    // 24. The right edge therefore need not equal truncating x + w.
    return { (int) (x * unit), (int) (y * unit), (int) (w * unit), (int) (h * unit) };
}

PresetDisplayLayout layoutPresetDisplay (float u) noexcept
{
    const juce::Rectangle<float> display (displayX, displayY, displayW, displayH);
    // In units: inner is (38.45, 28.85, 23.1, 3.0), so keysLeft is 61.55 - 3.85 = 57.7. The up key
    // spans y 29.05 to 30.25, the down key 30.5 to 31.7, and the star box starts at x 55.25.
    const auto inner = display.reduced (displayInset);
    const auto keysLeft = inner.getRight() - keyInsetFromRight;
    const juce::Rectangle<float> upKey (keysLeft, inner.getY() + upKeyBelowTop, keyW, keyH);
    const juce::Rectangle<float> downKey (keysLeft, upKey.getBottom() + downKeyBelowUp, keyW, keyH);
    const auto starBox = nonNegative (keysLeft - starBoxLeftOfKeys, upKey.getY(), starBoxW,
                                      downKey.getBottom() - upKey.getY());
    const auto middle = display.getCentreY();
    const auto zonesW = display.getRight() - keysLeft;
    const auto starZoneX = starBox.getX() - starZoneLeftOfBox;

    PresetDisplayLayout layout;
    layout.display = display;
    layout.inner = inner;
    layout.upKey = upKey;
    layout.downKey = downKey;
    layout.starBox = starBox;
    // The middle is 30.35, so next covers y 26.4 to 30.35 and previous covers 30.35 to 34.3, both
    // 4.3 units wide from x 57.7. The star zone runs from 54.25 to the keys, and the name zone
    // from 38 to 54.25.
    layout.nextZone = nonNegative (keysLeft, display.getY() - zoneReach, zonesW, middle - (display.getY() - zoneReach));
    layout.previousZone = nonNegative (keysLeft, middle, zonesW, display.getBottom() + zoneReach - middle);
    layout.starZone = nonNegative (starZoneX, display.getY(), keysLeft - starZoneX, display.getHeight());
    layout.nameZone = nonNegative (display.getX(), display.getY(), starZoneX - display.getX(), display.getHeight());

    // Every rectangle is scaled by the unit only after all of them are derived, so the derivation
    // stays in unit terms.
    for (auto* r : { &layout.display, &layout.inner, &layout.upKey, &layout.downKey, &layout.starBox, &layout.nextZone,
                     &layout.previousZone, &layout.starZone, &layout.nameZone })
        *r = { r->getX() * u, r->getY() * u, r->getWidth() * u, r->getHeight() * u };

    return layout;
}

EditorLayout layoutEditor (int width, int height) noexcept
{
    using namespace editorText;

    EditorLayout layout;
    // A 1200-pixel width gives a unit of 12.
    const auto u = (float) width * 0.01f;
    layout.unit = u;

    for (size_t i = 0; i < panelFaders.size(); ++i)
        layout.faders[i] = unitBounds (panelFaders[i].x, faderY, faderWidth, faderHeight, u);

    for (size_t i = 0; i < panelSwitches.size(); ++i)
    {
        const auto& s = panelSwitches[i];
        layout.switches[i] = unitBounds (s.x, s.y, s.w, s.h, u);
    }

    for (size_t i = 0; i < panelKnobs.size(); ++i)
    {
        const auto& k = panelKnobs[i];
        layout.knobs[i] = unitBounds (k.x, k.y, k.w, k.h, u);
    }

    for (size_t i = 0; i < panelButtons.size(); ++i)
    {
        const auto& b = panelButtons[i];
        // Hidden buttons get an empty rectangle.
        layout.buttons[i] = b.shown ? unitBounds (b.x, b.y, b.w, b.h, u) : juce::Rectangle<int>();
    }

    layout.keyboard = unitBounds (keyboardX, keyboardY, keyboardW, keyboardH, u);

    // The unit is truncated before it is doubled: a width of 1250 gives a unit of 12.5 and a
    // corner of 24 pixels, not 25.
    const auto corner = 2 * (int) u;
    layout.resizeCorner = { width - corner, height - corner, corner, corner };
    layout.presetDisplay = layoutPresetDisplay (u);
    return layout;
}

juce::Point<int> openingEditorSize (int width, int height) noexcept
{
    // Only the width after clampEditorSize feeds the result. At 1200, 1200 / 2.166847 = 553.8,
    // which lround makes 554.
    clampEditorSize (width, height);

    // The height is always the one rounded from the width, as the host's size rule and the
    // resize corner give it: a size the host is told is a size it may set again unchanged.
    return { width, (int) std::lround ((double) width / editorAspectRatio) };
}
