/*
 * Tests the extras view mounted on a test editor through ViewOnEditor. The tests cover each knob's
 * parameter binding, the layout in layout units truncated to pixels, and the poly switch with its
 * undo steps. Snapshot checks show the voice mode, host changes, panel colours, caption widths and
 * the close button. Helpers measure how brightly a word is drawn above the panel, and how many
 * pixels differ between two images.
 */
#include "editor/look/EditorTexts.h"
#include "editor/look/Palette.h"
#include "editor/views/ExtrasView.h"
#include "tests/editor/views/ViewTestSupport.h"

#include <gtest/gtest.h>

using namespace ombrex::test;

namespace
{
using Extras = ViewOnEditor<ExtrasView>;

// A voices value of at least 0.5 counts as poly; tests set it to 0 or 1.
bool isPoly (const Extras& e) { return e.fixture.valueOf (paramVoices) >= 0.5f; }

/** The brightest ink of a word's area: how strongly it is drawn. */
int strongestInk (const juce::Image& image, juce::Rectangle<int> area, juce::Colour panel)
{
    // The measure starts at 0, so pixels darker than the panel never count. A word drawn brighter
    // gives a larger value, in brightness steps out of 255.
    int strongest = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            strongest = std::max (strongest,
                                  (int) ((image.getPixelAt (x, y).getBrightness() - panel.getBrightness()) * 255.0f));
    return strongest;
}

int differingPixels (const juce::Image& a, const juce::Image& b)
{
    // Both images must be at least as large as a, since only a's size bounds the loop.
    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            differing += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return differing;
}
} // namespace

TEST (ExtrasView, EachKnobDrivesItsParameter)
{
    Extras e;
    // Knob index order: entry i is the parameter knob i must drive. Its length must match
    // numKnobs.
    const NumericalParamID expected[] {
        paramSpread, paramAge,        paramPreFilterSat, paramFilterDrive, paramPostDist,
        paramTilt,   paramAtToVcoMod, paramAtToVcfMod,   paramAtToVcfFreq, paramAtToLfoRate,
    };
    ASSERT_EQ (std::size (expected), ExtrasView::numKnobs);

    for (size_t i = 0; i < ExtrasView::numKnobs; ++i)
    {
        auto& knob = e.view->getKnob (i);
        auto& parameter = e.fixture.parameter (expected[i]);
        SCOPED_TRACE (parameter.getParameterID());
        EXPECT_EQ (knob.getComponentID(), parameterIdString (expected[i]));
        EXPECT_EQ (knob.accentColour, paletteOrange());
        EXPECT_EQ (knob.getTooltip(), editorText::extras::knobs[i].tooltip);

        const auto range = parameter.getNormalisableRange();
        // A synchronous notification moves the parameter before the check. Both ends of the range
        // are tried, and the value text must then match the parameter's own text at the final
        // value.
        knob.setValue (range.end, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (e.fixture.valueOf (expected[i]), range.end);
        knob.setValue (range.start, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (e.fixture.valueOf (expected[i]), range.start);
        EXPECT_EQ (e.view->valueText (i), parameter.getText (parameter.getValue(), 1024));
    }
    EXPECT_EQ (e.processor().applications, 0);
}

TEST (ExtrasView, LayoutInLayoutUnitsTruncatedToPixels)
{
    Extras e;
    auto& v = *e.view;
    // At unit 12, 5.4 units are 64.8 px and truncate to the 64-pixel knobs below.
    EXPECT_EQ (v.getUnit(), 12.0f);

    // Unit 12: 5.4 units are 64 pixels.
    expectPlaces ({
        { v.getPolyButton(), { 67, 86, 33, 16 } },
        { v.getKnob (0), { 165, 79, 64, 64 } }, { v.getKnob (1), { 261, 79, 64, 64 } },
        { v.getKnob (2), { 435, 79, 64, 64 } }, { v.getKnob (3), { 555, 79, 64, 64 } },
        { v.getKnob (4), { 675, 79, 64, 64 } }, { v.getKnob (5), { 795, 79, 64, 64 } },
        { v.getKnob (6), { 27, 262, 64, 64 } }, { v.getKnob (7), { 123, 262, 64, 64 } },
        { v.getKnob (8), { 219, 262, 64, 64 } }, { v.getKnob (9), { 315, 262, 64, 64 } },
        { v.getCloseButton(), { 1092, 494, 79, 36 } },
    });

    ExtrasView unsized (*e.fixture.shared);
    // A view never resized keeps its starting unit of 9.
    EXPECT_EQ (unsized.getUnit(), 9.0f) << "until the first resize";
}

TEST (ExtrasView, PolySwitchTogglesVoicesAsOneUndoStep)
{
    Extras e;
    auto& poly = e.view->getPolyButton();
    EXPECT_EQ (poly.getName(), "POLY");
    EXPECT_EQ (poly.getTooltip(), editorText::extras::polyTip);
    const auto start = isPoly (e);
    ASSERT_EQ (poly.getToggleState(), start);

    // Each click is its own undo step. Two undos walk back through both, and the switch's toggle
    // state follows each undo.
    click (poly);
    EXPECT_NE (isPoly (e), start);
    EXPECT_EQ (poly.getToggleState(), ! start);
    EXPECT_EQ (e.fixture.undoSteps(), 1);

    click (poly);
    EXPECT_EQ (isPoly (e), start);
    EXPECT_EQ (e.fixture.undoSteps(), 2);

    e.fixture.processor->undoManager.undo();
    EXPECT_NE (isPoly (e), start);
    EXPECT_EQ (poly.getToggleState(), ! start) << "the switch follows the undo";
    e.fixture.processor->undoManager.undo();
    EXPECT_EQ (isPoly (e), start);
    EXPECT_EQ (poly.getToggleState(), start);
}

TEST (ExtrasView, SwitchAndWordsShowTheVoiceMode)
{
    Extras e;
    const auto u = 12.0f;
    auto& poly = e.view->getPolyButton();
    const auto b = poly.getBounds();
    // wordAt builds a 4 × 1.6 unit box (48 × 19 px at unit 12), one pixel above the switch. MONO
    // sits 4.6 units left of the switch and POLY 0.6 units right of it.
    const auto wordAt = [&] (float x)
    { return juce::Rectangle<int> ((int) x, b.getY() - 1, (int) (4.0f * u), (int) (1.6f * u)); };
    const auto monoWord = wordAt ((float) b.getX() - 4.6f * u);
    const auto polyWord = wordAt ((float) b.getRight() + 0.6f * u);
    // These spots are half the switch's height in from each end. The chosen end shows the blue
    // knob and the other end stays dark.
    const auto leftSpot = juce::Point<int> (b.getX() + b.getHeight() / 2, b.getCentreY());
    const auto rightSpot = juce::Point<int> (b.getRight() - b.getHeight() / 2, b.getCentreY());
    const auto background = panelColour (0);

    for (const auto wantPoly : { false, true })
    {
        // A host change: the switch follows through its link.
        auto& voices = e.fixture.parameter (paramVoices);
        voices.setValueNotifyingHost (wantPoly ? 1.0f : 0.0f);
        ASSERT_EQ (poly.getToggleState(), wantPoly);

        const auto image = e.snapshot();
        saveSnapshot (image, wantPoly ? "extras_view_poly" : "extras_view_mono");
        const auto knobSpot = wantPoly ? rightSpot : leftSpot, emptySpot = wantPoly ? leftSpot : rightSpot;
        EXPECT_TRUE (near (image.getPixelAt (knobSpot.x, knobSpot.y), paletteBlue(), 4)) << wantPoly;
        EXPECT_TRUE (near (image.getPixelAt (emptySpot.x, emptySpot.y), paletteDark(), 4)) << wantPoly;

        // Both words are always drawn. The one naming the current mode must be more than 20
        // brightness steps stronger than the other.
        const auto mono = strongestInk (image, monoWord, background), polyInk = strongestInk (image, polyWord, background);
        EXPECT_GT (mono, 0);
        EXPECT_GT (polyInk, 0);
        if (wantPoly)
            EXPECT_GT (polyInk, mono + 20);
        else
            EXPECT_GT (mono, polyInk + 20);
    }
}

TEST (ExtrasView, HostChangeOfAKnobsParameterUpdatesItsValueText)
{
    Extras e;
    const auto tiltValueArea = juce::Rectangle<int> (780, 146, 96, 18); // (65, 12.2, 8, 1.5) units
    auto& tilt = e.fixture.parameter (paramTilt);
    tilt.setValueNotifyingHost (0.5f);
    const auto textBefore = e.view->valueText (5);
    const auto before = e.snapshot().getClippedImage (tiltValueArea);

    tilt.setValueNotifyingHost (0.9f);
    EXPECT_NE (e.view->valueText (5), textBefore);
    EXPECT_EQ (e.view->valueText (5), tilt.getText (0.9f, 1024));
    // Over 20 changed pixels show the value text was repainted after the host change, not only
    // updated.
    EXPECT_GT (differingPixels (before, e.snapshot().getClippedImage (tiltValueArea)), 20);
}

TEST (ExtrasView, OnoSendaiAndOutOfRangePanelColours)
{
    // Index 9 clamps to panel 4 (Ono-Sendai) and -1 to panel 0, taking their background, ink and
    // cap colours.
    const struct
    {
        int panelColor;
        juce::Colour background, ink, cap;
    } table[] { { 0, panelColour (0), paletteOffWhite(), paletteBlue() },
                { 4, panelColour (4), paletteDark(), paletteRed() },
                { 9, panelColour (4), paletteDark(), paletteRed() },
                { -1, panelColour (0), paletteOffWhite(), paletteBlue() } };

    for (const auto& row : table)
    {
        // The settings lambda sets the panel colour before the view is built.
        Extras e ([&] (GlobalSettings& g) { g.panelColor = row.panelColor; });
        const auto image = e.snapshot();
        if (row.panelColor == 4)
            saveSnapshot (image, "extras_view_ono_sendai");

        EXPECT_TRUE (near (image.getPixelAt (600, 300), row.background)) << row.panelColor;
        // The VOICE rule, 2 .. 27.2 units across at 4.6 units down: mostly ink where it crosses a pixel row.
        const auto ruleRow = image.getPixelAt (150, 55);
        // The rule's pixel row is expected to blend 0.8 of the way from background to ink, within
        // a tolerance of 4.
        EXPECT_TRUE (near (ruleRow, row.background.interpolatedWith (row.ink, 0.8f), 4)) << row.panelColor;
        // A point 25 px left of the close button's centre lands on its cap face.
        const auto cap = e.view->getCloseButton().getBounds().getCentre().translated (-25, 0);
        EXPECT_TRUE (near (image.getPixelAt (cap.x, cap.y), row.cap, 4)) << row.panelColor;
    }
}

TEST (ExtrasView, CaptionsStandWholeAndClearOfTheirKnobs)
{
    // The unit scales with the width, so captions are checked at small, default and large sizes,
    // in the label font at 1.2 units.
    for (const auto width : { 600, 1200, 2000 })
    {
        Extras e;
        e.resizeTo (width);
        const auto u = e.view->getUnit();
        const auto painted = paintedWithoutChildren (*e.view);
        const auto font = e.fixture.shared->fontByRole (editorText::extras::labelRole, 1.2f * u);

        for (size_t i = 0; i < ExtrasView::numKnobs; ++i)
        {
            const auto& entry = editorText::extras::knobs[i];
            SCOPED_TRACE (juce::String (entry.caption) + " at " + juce::String (width));
            // Wider than its 8 units it would end in an ellipsis.
            EXPECT_LE (font.getStringWidthFloat (editorText::text (entry.caption)), 8.0f * u);

            // In a paint without child components, no caption ink may reach a knob's area.
            EXPECT_EQ (pixelsTouching (painted, e.view->getKnob (i), panelColour (0)), 0);
        }
    }
}

TEST (ExtrasView, PressingCloseSinksTheCapAndReleasingRemovesTheView)
{
    Extras e;
    auto& close = e.view->getCloseButton();
    EXPECT_EQ (close.getName(), "CLOSE");
    EXPECT_EQ (close.getTooltip(), editorText::extras::closeTip);
    // One pixel in from the top-left corner, the resting cap shows blue.
    const auto corner = close.getBounds().getTopLeft().translated (1, 1);
    EXPECT_TRUE (near (e.snapshot().getPixelAt (corner.x, corner.y), paletteBlue(), 4));

    // The handlers are called through a Component reference because juce::Button declares its
    // mouse handlers protected.
    juce::Component& button = close;
    const auto centre = close.getLocalBounds().getCentre().toFloat();
    button.mouseDown (mouseAt (close, centre));
    EXPECT_FALSE (near (e.snapshot().getPixelAt (corner.x, corner.y), paletteBlue(), 4)) << "the face sinks while pressed";
    EXPECT_EQ (e.view->getParentComponent(), &e.editor);

    // Only the release closes the view: it leaves the editor and is no longer among its children.
    button.mouseUp (mouseAt (close, centre));
    EXPECT_EQ (e.view->getParentComponent(), nullptr);
    EXPECT_EQ (e.editor.getIndexOfChildComponent (e.view.get()), -1);
}
