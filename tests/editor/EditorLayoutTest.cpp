// The window's layout as a pure function of its width, against the places the panel's design
// gives in layout units (written out here, independently of the editor's own tables).
#include "editor/EditorLayout.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
// A rectangle in layout units, where one unit is a hundredth of the window's width.
struct Place
{
    float x, y, w, h;
};

// Only the x positions differ; every fader shares y 4.9, width 4.4 and height 10.9.
constexpr std::array<float, 17> faderX { 1.4f, 5.15f, 15.4f, 24.1f, 34.5f, 38.45f, 42.4f, 53.8f, 58.5f,
                                         62.35f, 66.2f, 70.05f, 73.9f, 84.3f, 87.65f, 91.0f, 94.35f };

constexpr std::array<Place, 9> switchPlaces { { { 9.6f, 4.9f, 5.0f, 10.9f }, { 18.0f, 4.9f, 6.5f, 10.9f },
                                                { 28.3f, 4.9f, 6.2f, 10.9f }, { 46.4f, 4.9f, 7.5f, 10.9f },
                                                { 79.15f, 7.4f, 3.2f, 5.9f }, { 2.0f, 19.3f, 5.9f, 5.4f },
                                                { 2.0f, 26.6f, 5.9f, 5.4f }, { 27.9f, 19.3f, 5.9f, 8.4f },
                                                { 65.4f, 19.3f, 7.6f, 8.4f } } };

constexpr std::array<Place, 5> knobPlaces { { { 11.3f, 20.8f, 5.4f, 5.4f }, { 19.8f, 20.8f, 5.4f, 5.4f },
                                              { 72.8f, 20.8f, 5.4f, 5.4f }, { 79.8f, 20.8f, 5.4f, 5.4f },
                                              { 87.5f, 19.0f, 9.0f, 9.0f } } };

// ABOUT, SETTINGS, EXTRAS, FAVORITE, UNDO, REDO, OCTDOWN, OCTUP, LATCH; the hidden three get no place.
constexpr std::array<Place, 9> buttonPlaces { { { 20.2f, 28.65f, 5.1f, 3.4f }, { 27.6f, 28.65f, 5.1f, 3.4f },
                                                { 65.9f, 28.65f, 5.1f, 3.4f }, {}, {}, {},
                                                { 86.4f, 35.5333f, 5.1f, 3.4f }, { 92.9f, 35.5333f, 5.1f, 3.4f },
                                                { 86.4f, 40.5333f, 5.1f, 3.4f } } };

// The keyboard's place in the same layout units.
constexpr Place keyboardPlace { 2.0f, 34.5333f, 82.4f, 10.4f };

// display, inner, UP key, DOWN key, star box, next zone, previous zone, star zone, name zone
constexpr std::array<Place, 9> presetDisplayPlaces { { { 38.0f, 28.4f, 24.0f, 3.9f }, { 38.45f, 28.85f, 23.1f, 3.0f },
                                                       { 57.7f, 29.05f, 3.4f, 1.2f }, { 57.7f, 30.5f, 3.4f, 1.2f },
                                                       { 55.25f, 29.05f, 2.05f, 2.65f }, { 57.7f, 26.4f, 4.3f, 3.95f },
                                                       { 57.7f, 30.35f, 4.3f, 3.95f }, { 54.25f, 28.4f, 3.45f, 3.9f },
                                                       { 38.0f, 28.4f, 16.25f, 3.9f } } };

// Each coordinate is scaled and then truncated on its own, so x and width are not rounded
// together: 1.4 x 12.34 = 17.276 gives 17.
juce::Rectangle<int> pixels (const Place& p, float u)
{
    return { (int) (p.x * u), (int) (p.y * u), (int) (p.w * u), (int) (p.h * u) };
}

// Same order as presetDisplayPlaces, so the two arrays can be compared index by index.
std::array<juce::Rectangle<float>, 9> presetRectangles (const PresetDisplayLayout& d)
{
    return { d.display, d.inner, d.upKey, d.downKey, d.starBox, d.nextZone, d.previousZone, d.starZone, d.nameZone };
}

class EditorLayoutAtWidth : public testing::TestWithParam<int>
{
};
} // namespace

// 1234 gives a fractional unit of 12.34, which exercises truncation; 600 and 2000 are the width
// limits.
INSTANTIATE_TEST_SUITE_P (Widths, EditorLayoutAtWidth, testing::Values (600, 1200, 1234, 2000));

TEST_P (EditorLayoutAtWidth, EveryControlSitsAtItsPlaceInWholePixels)
{
    const auto width = GetParam();
    // The height is rounded from the width, as a window at the editor's ratio would be.
    const auto height = (int) std::lround (width / editorAspectRatio);
    const auto layout = layoutEditor (width, height);
    const auto u = (float) width * 0.01f;
    ASSERT_FLOAT_EQ (layout.unit, u);

    for (size_t i = 0; i < faderX.size(); ++i)
        EXPECT_EQ (layout.faders[i], pixels ({ faderX[i], 4.9f, 4.4f, 10.9f }, u)) << "fader " << i;
    for (size_t i = 0; i < switchPlaces.size(); ++i)
        EXPECT_EQ (layout.switches[i], pixels (switchPlaces[i], u)) << "switch " << i;
    for (size_t i = 0; i < knobPlaces.size(); ++i)
        EXPECT_EQ (layout.knobs[i], pixels (knobPlaces[i], u)) << "knob " << i;
    for (size_t i = 0; i < buttonPlaces.size(); ++i)
        EXPECT_EQ (layout.buttons[i], pixels (buttonPlaces[i], u)) << editorText::panelButtons[i].id;
    EXPECT_EQ (layout.keyboard, pixels (keyboardPlace, u));

    const auto rectangles = presetRectangles (layout.presetDisplay);
    for (size_t i = 0; i < rectangles.size(); ++i)
    {
        const auto& p = presetDisplayPlaces[i];
        // The preset display's rectangles stay in floats, so they are compared within 0.01 pixels
        // rather than truncated.
        EXPECT_NEAR (rectangles[i].getX(), p.x * u, 0.01f) << "preset display rectangle " << i;
        EXPECT_NEAR (rectangles[i].getY(), p.y * u, 0.01f) << "preset display rectangle " << i;
        EXPECT_NEAR (rectangles[i].getWidth(), p.w * u, 0.01f) << "preset display rectangle " << i;
        EXPECT_NEAR (rectangles[i].getHeight(), p.h * u, 0.01f) << "preset display rectangle " << i;
    }

    // Two whole units: the unit is truncated first and then doubled, so 12.34 gives 24 and 6 gives
    // 12.
    const auto corner = 2 * (int) u;
    EXPECT_EQ (layout.resizeCorner, juce::Rectangle<int> (width - corner, height - corner, corner, corner));
}

TEST (EditorLayout, TheDesignsReferencePoints)
{
    // At 1200 wide the unit is 12: the Volume knob (87.5, 19.0, 9.0, 9.0) becomes (1050, 228, 108,
    // 108).
    const auto at1200 = layoutEditor (1200, 554);
    EXPECT_EQ (at1200.knobs[4], juce::Rectangle<int> (1050, 228, 108, 108)); // Volume
    // 4.4 x 12 = 52.8 and 4.9 x 12 = 58.8, both truncated.
    EXPECT_EQ (at1200.faders[0].getWidth(), 52);
    EXPECT_EQ (at1200.faders[0].getY(), 58);
    EXPECT_EQ (at1200.resizeCorner, juce::Rectangle<int> (1176, 530, 24, 24));

    EXPECT_EQ (layoutEditor (600, 277).resizeCorner.getWidth(), 12);
    EXPECT_FLOAT_EQ (layoutEditor (2000, 923).unit, 20.0f);
    EXPECT_EQ (layoutEditor (1234, 569).faders[0].getX(), 17); // 1.4 x 12.34 = 17.28
}

TEST (EditorLayout, AWindowOpensInsideItsLimitsAtItsRatio)
{
    // The cases show that a non-positive width or height gives the 1200 x 554 default, a width
    // outside 600..2000 is clamped to that range, and the height always follows from the width at
    // the editor's ratio.
    const struct
    {
        int width, height, expectedWidth, expectedHeight;
    } table[] {
        { 1200, 554, 1200, 554 },     // the default
        { 0, 0, 1200, 554 },          // missing sizes read as 0
        { 0, 600, 1200, 554 },
        { -5, 554, 1200, 554 },
        { 1200, -1, 1200, 554 },
        { 100000, 100000, 2000, 923 }, // would allocate gigabytes of window
        { 100, 100, 600, 277 },
        { 2000, 277, 2000, 923 },     // inside the limits but not at the ratio: the width decides
        { 600, 923, 600, 277 },
        { 601, 278, 601, 277 },       // a pixel off the ratio: the width still decides
        { 1234, 570, 1234, 569 },
        { 1234, 569, 1234, 569 },
    };

    for (const auto& c : table)
    {
        const auto size = openingEditorSize (c.width, c.height);
        EXPECT_EQ (size, juce::Point<int> (c.expectedWidth, c.expectedHeight)) << c.width << " x " << c.height;
    }
}
