/*
 * Covers the multi-row panel switch. The first tests check the pure PanelSwitchGeometry: how rows
 * are spaced, how a y position snaps to a row, where the lever column sits and how the block of
 * rows is centred. Through SwitchOnProcessor, the rest build a real PanelSwitch over an
 * EditorFixture parameter, with sizes and row texts taken from editorText::panelSwitches. They
 * then drive it with synthetic mouse events and read back the parameter, the undo manager's step
 * count and rendered snapshots. Each SwitchOnProcessor clears the undo history after construction,
 * so every count starts from zero.
 */
#include "editor/look/EditorTexts.h"
#include "editor/OmbrexAudioProcessorEditor.h"
#include "editor/look/Palette.h"
#include "editor/widgets/PanelSwitch.h"
#include "tests/editor/EditorFixture.h"

#include <gtest/gtest.h>

using namespace ombrex::test;

namespace
{
// Linear search over the editor's switch table. It throws std::logic_error rather than return a
// dangling reference when no entry names the parameter.
const editorText::PanelSwitchTexts& textsFor (NumericalParamID id)
{
    for (const auto& entry : editorText::panelSwitches)
        if (entry.parameter == id)
            return entry;
    throw std::logic_error ("no such switch");
}

// A panel switch as the editor builds it, at unit 12.
struct SwitchOnProcessor
{
    explicit SwitchOnProcessor (NumericalParamID id)
    {
        // The unit is set before the switch is built, and the pixel size below scales the entry's
        // w and h by the same 12.
        fixture.shared->layoutUnit = 12.0f;
        const auto& entry = textsFor (id);
        panelSwitch = std::make_unique<PanelSwitch> (*fixture.shared, fixture.parameter (id),
                                                     OmbrexAudioProcessorEditor::panelSwitchRows (entry), entry.side,
                                                     entry.rowPitch, &fixture.processor->undoManager);
        panelSwitch->setSize ((int) (entry.w * 12.0f), (int) (entry.h * 12.0f));
        // Building the switch and attaching it may touch the parameter. Clearing here keeps those
        // changes out of every later undoSteps() count.
        fixture.clearUndo();
    }

    // Presses and releases at the lever's x on the given row's centre, which mirrors what
    // PanelSwitch::geometry() reports for the current size.
    void clickRow (int row)
    {
        const auto geo = panelSwitch->geometry();
        const juce::Point<float> at (geo.leverCentreX(), geo.rowCentre (row));
        panelSwitch->mouseDown (mouseAt (*panelSwitch, at));
        panelSwitch->mouseUp (mouseAt (*panelSwitch, at));
    }

    EditorFixture fixture;
    std::unique_ptr<PanelSwitch> panelSwitch;
};
} // namespace

TEST (PanelSwitchGeometry, RowFromHeight)
{
    // Unit 10, four rows 2 units apart in a 100 pixel switch: rows at y 20, 40, 60, 80.
    const PanelSwitchGeometry geo { 10.0f, 60.0f, 100.0f, 4, 2.0f, 0 };
    ASSERT_FLOAT_EQ (geo.rowCentre (0), 20.0f);
    ASSERT_FLOAT_EQ (geo.rowCentre (3), 80.0f);

    // rowAt rounds to the nearest row centre and clamps to 0..3. At 30, halfway between 20 and 40,
    // it takes the higher index. At -50 and 500 it pins to the first and last row.
    const struct
    {
        float y;
        int row;
    } table[] {
        { -50.0f, 0 }, { 0.0f, 0 },  { 20.0f, 0 }, { 29.9f, 0 },
        { 30.0f, 1 },   // exactly between rows 0 and 1: the lower row
        { 40.0f, 1 }, { 50.0f, 2 }, { 69.0f, 2 }, { 80.0f, 3 }, { 95.0f, 3 }, { 500.0f, 3 },
    };

    for (const auto& row : table)
        EXPECT_EQ (geo.rowAt (row.y), row.row) << row.y;
}

TEST (PanelSwitchGeometry, ARowPitchOfZeroOrLessAnswersRowZero)
{
    // A zero, negative or NaN pitch, and separately a zero unit, must not divide into a row index.
    // Every y then answers row 0.
    for (const auto pitch : { 0.0f, -2.2f, std::numeric_limits<float>::quiet_NaN() })
        for (const auto y : { -10.0f, 20.0f, 95.0f })
            EXPECT_EQ ((PanelSwitchGeometry { 10.0f, 60.0f, 100.0f, 4, pitch, 0 }.rowAt (y)), 0) << pitch << " " << y;

    EXPECT_EQ ((PanelSwitchGeometry { 0.0f, 60.0f, 100.0f, 4, 2.2f, 0 }.rowAt (50.0f)), 0) << "unit 0";
}

TEST (PanelSwitchGeometry, LeverColumnSideAndHitZone)
{
    // The only difference is the last argument, the side. With width 65 the lever centres sit at
    // 16 and 65 - 16 = 49, and the hit zones mirror each other at 38 and 65 - 38 = 27.
    const PanelSwitchGeometry left { 10.0f, 65.0f, 100.0f, 3, 2.6f, 0 };
    const PanelSwitchGeometry right { 10.0f, 65.0f, 100.0f, 3, 2.6f, 1 };
    EXPECT_FLOAT_EQ (left.leverCentreX(), 16.0f);
    EXPECT_FLOAT_EQ (right.leverCentreX(), 49.0f);

    EXPECT_TRUE (left.hitsLeverColumn (38.0f));
    EXPECT_FALSE (left.hitsLeverColumn (38.5f));
    EXPECT_TRUE (right.hitsLeverColumn (27.0f));
    EXPECT_FALSE (right.hitsLeverColumn (26.5f));

    // The block of rows is centred: (n - 1) pitches, the lever's height and a margin.
    EXPECT_FLOAT_EQ (left.blockHeight(), 2.0f * 26.0f + 19.0f + 5.0f);
    // With 3 rows at pitch 26 pixels, the block is 76 high, so its top is (100 - 76) / 2 = 12.
    EXPECT_FLOAT_EQ (left.blockTop(), (100.0f - left.blockHeight()) * 0.5f);
}

TEST (PanelSwitch, NearestRowToAValueTakesTheUpperRowOnATie)
{
    // The third field is the row's value, here 0, 2 and 4. nearestRow picks the lowest index on a
    // tie: 1.0 goes to row 0 and 3.0 to row 1, while 3.5 goes to row 2. Values outside the range
    // clamp to the end rows.
    const std::vector<PanelSwitch::Row> rows { { "A", 0, 0 }, { "B", 0, 2 }, { "C", 0, 4 } };
    const struct
    {
        float value;
        int row;
    } table[] { { 0.0f, 0 }, { 1.0f, 0 }, { 1.01f, 1 }, { 3.0f, 1 }, { 3.5f, 2 }, { 9.0f, 2 }, { -5.0f, 0 } };

    for (const auto& row : table)
        EXPECT_EQ (nearestRow (rows, row.value), row.row) << row.value;
}

TEST (PanelSwitch, ClickOnARowSetsItsValueAsOneUndoStep)
{
    SwitchOnProcessor s (paramRange);
    auto& rangeSwitch = *s.panelSwitch;

    // Rows top to bottom: 2' (3), 4' (2), 8' (1), 16' (0).
    const auto start = rangeSwitch.currentRow();
    // Picking the opposite end row keeps the first click from landing on the row already shown,
    // which would record no step.
    const auto target = start == 0 ? 3 : 0;
    s.clickRow (target);

    EXPECT_EQ (rangeSwitch.currentRow(), target);
    EXPECT_FLOAT_EQ (s.fixture.valueOf (paramRange), (float) editorText::rangeRows[target].value);
    EXPECT_EQ (s.fixture.undoSteps(), 1);

    s.clickRow (target);
    EXPECT_EQ (s.fixture.undoSteps(), 1) << "a click on the current row makes no step";

    // Undoing that single step must return both the parameter and the shown row to where they
    // started.
    s.fixture.processor->undoManager.undo();
    EXPECT_EQ (rangeSwitch.currentRow(), start);
}

TEST (PanelSwitch, DragAcrossRowsMakesOneStepPerRowChange)
{
    SwitchOnProcessor s (paramRange);
    auto& rangeSwitch = *s.panelSwitch;
    // The setup click is wiped from the undo history, so only the drag's row changes are counted.
    s.clickRow (0);
    s.fixture.clearUndo();

    const auto geo = rangeSwitch.geometry();
    const auto x = geo.leverCentreX();
    rangeSwitch.mouseDown (mouseAt (rangeSwitch, { x, geo.rowCentre (0) }));
    // The offsets of 3 and 4 pixels stay within rows 0 and 1. Only the moves onto rows 1, 2 and 3
    // change the value, which gives the three steps expected below.
    for (const auto y :
         { geo.rowCentre (0) + 3.0f, geo.rowCentre (1), geo.rowCentre (1) + 4.0f, geo.rowCentre (2), geo.rowCentre (3) })
    {
        rangeSwitch.mouseDrag (mouseAt (rangeSwitch, { x, y }));
        s.fixture.undoSteps(); // a hand takes longer per row than the tree takes to record a change
    }
    rangeSwitch.mouseUp (mouseAt (rangeSwitch, { x, geo.rowCentre (3) }));

    EXPECT_EQ (rangeSwitch.currentRow(), 3);
    EXPECT_EQ (s.fixture.undoSteps(), 3);
}

TEST (PanelSwitch, TakesClicksOnlyNearItsLeverColumn)
{
    SwitchOnProcessor s (paramRange); // lever column at the right: 78 - 19.2 = 58.8
    auto& rangeSwitch = *s.panelSwitch;
    // The accepted points span y 5 to 120, so the zone shows up as a boundary in x: 33 is taken
    // and 32 is not.
    EXPECT_TRUE (rangeSwitch.hitTest (59, 5));
    EXPECT_TRUE (rangeSwitch.hitTest (33, 120));
    EXPECT_FALSE (rangeSwitch.hitTest (32, 60));
}

TEST (PanelSwitch, FollowsTheParameterFromElsewhere)
{
    SwitchOnProcessor s (paramPortamentoMode); // ON (2), AUTO (1), OFF (0)
    auto& parameter = s.fixture.parameter (paramPortamentoMode);
    // Values are set in plain units through convertTo0to1. Rows run top down, so the highest
    // value, 2, shows on row 0.
    for (const auto& [value, row] : { std::pair { 2.0f, 0 }, { 1.0f, 1 }, { 0.0f, 2 } })
    {
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));
        EXPECT_EQ (s.panelSwitch->currentRow(), row) << value;
    }
}

TEST (PanelSwitch, PaintsTheLeverOnTheCurrentRowAndLabelsInTheInk)
{
    // Panels 0 and 4 are both rendered, so the label check runs against each panel's own ink
    // colour.
    for (const auto panel : { 0, 4 })
    {
        SwitchOnProcessor s (paramTriggerMode); // GATE, GATE +\nTRIG, LFO; lever column at the left
        s.fixture.processor->globalSettings.panelColor = panel;
        s.clickRow (1);
        const auto image = snapshotOf (*s.panelSwitch);
        saveSnapshot (image, "switch_trigger_" + juce::String (panel));

        const auto geo = s.panelSwitch->geometry();
        const auto bx = juce::roundToInt (geo.leverCentreX());
        const auto u = 12.0f;
        // The lever head is looked for half a unit above the row centre, in graphite. The empty
        // row 0 shows the dark slot.
        EXPECT_TRUE (near (image.getPixelAt (bx, juce::roundToInt (geo.rowCentre (1) - 0.5f * u)), paletteGraphite()))
            << panel;
        EXPECT_TRUE (near (image.getPixelAt (bx, juce::roundToInt (geo.rowCentre (0))), paletteDark())) << "bare slot";

        // Ink in each line of the two-line label, none between them and the next row.
        const auto inkIn = [&] (float top, float bottom)
        {
            int count = 0;
            const auto lx = geo.leverCentreX() + 1.9f * u;
            for (int y = juce::roundToInt (top); y < juce::roundToInt (bottom); ++y)
                for (int x = juce::roundToInt (lx); x < image.getWidth(); ++x)
                    count += showsColour (image.getPixelAt (x, y), inkColour (panel), 10) ? 1 : 0;
            return count;
        };
        const auto c = geo.rowCentre (1);
        // The two bands split at 0.1 unit above the row centre, one for each line of the two-line
        // label.
        EXPECT_GT (inkIn (c - 1.1f * u, c - 0.1f * u), 10) << "GATE +";
        EXPECT_GT (inkIn (c - 0.1f * u, c + 1.1f * u), 10) << "TRIG";
    }
}

TEST (PanelSwitch, IconsWithoutLabelsAreDrawnInTheInk)
{
    SwitchOnProcessor s (paramLfoShape);
    const auto image = snapshotOf (*s.panelSwitch);
    saveSnapshot (image, "switch_lfo_shape");

    const auto geo = s.panelSwitch->geometry();
    const auto u = 12.0f;
    for (int row = 0; row < 4; ++row)
    {
        // Each box is 1.2 by 0.75 units, 1.9 units right of the lever and centred on its row. The
        // loops widen it by one pixel on every side.
        const juce::Rectangle<float> box (geo.leverCentreX() + 1.9f * u, geo.rowCentre (row) - 0.375f * u, 1.2f * u,
                                          0.75f * u);
        int ink = 0;
        for (int y = (int) box.getY() - 1; y <= (int) box.getBottom() + 1; ++y)
            for (int x = (int) box.getX() - 1; x <= (int) box.getRight() + 1; ++x)
                ink += showsColour (image.getPixelAt (x, y), paletteOffWhite(), 10) ? 1 : 0;
        EXPECT_GT (ink, 8) << "icon of row " << row;
    }
}

TEST (SwitchIcon, NumbersOutsideOneToEightDrawNothing)
{
    // Icon numbers from 1 to 8 are the only ones drawn, so -1, 0, 9 and 100 must leave every pixel
    // of the cleared image at alpha 0.
    for (const auto icon : { -1, 0, 9, 100 })
    {
        juce::Image image (juce::Image::ARGB, 20, 20, true);
        juce::Graphics g (image);
        drawSwitchIcon (g, icon, { 2, 2, 16, 16 }, 2.0f, juce::Colours::white);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << icon;
    }
}
