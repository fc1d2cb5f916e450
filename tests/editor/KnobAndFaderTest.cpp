/*
 * Checks the knob and fader widgets at three levels. The first is the pure geometry: the knob
 * angle across its rotary range, the clockwise-from-up pointAt, and the fader's cap top, tick
 * centres, track and thumb. The second is the vl::Knob and vl::Slider components themselves: their
 * settings, paint record, mouse state and parameter binding. The third is the panel painters and
 * whole-window faders, checked by probing snapshot pixels and by driving mouse drags. Tests that
 * attach a control through the fixture's shared state clear sliderLinks before the control goes
 * out of scope.
 */
#include "editor/look/Palette.h"
#include "editor/widgets/FaderPainter.h"
#include "editor/widgets/KnobPainter.h"
#include "tests/editor/EditorFixture.h"
#include "tests/editor/EditorWindowFixture.h"

#include "tests/support/Pi.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ombrex::test;

namespace
{
} // namespace

TEST (KnobGeometry, AngleAcrossTheRotaryRange)
{
    // The range runs from 1.2π to 2.8π, so the midpoint 1.2π + 0.5 × 1.6π = 2π points straight up.
    const struct
    {
        float proportion, angle;
    } table[] { { 0.0f, 1.2f * pi }, { 0.5f, 2.0f * pi }, { 1.0f, 2.8f * pi } };

    for (const auto& row : table)
        EXPECT_NEAR (vl::knobAngle (vl::Knob::rotaryStart, vl::Knob::rotaryEnd, row.proportion), row.angle, 1.0e-5f)
            << row.proportion;

    // Angles run clockwise from straight up.
    const auto up = KnobPainter::pointAt ({ 50, 50 }, 10, 2.0f * pi);
    EXPECT_NEAR (up.x, 50.0f, 1.0e-4f);
    EXPECT_NEAR (up.y, 40.0f, 1.0e-4f);
    const auto right = KnobPainter::pointAt ({ 50, 50 }, 10, 0.5f * pi);
    EXPECT_NEAR (right.x, 60.0f, 1.0e-4f);
    EXPECT_NEAR (right.y, 50.0f, 1.0e-4f);
}

TEST (FaderGeometry, CapTravelsTheWholeSlot)
{
    // A 130 pixel fader at unit 12: the cap is 50.4 pixels tall.
    const struct
    {
        // The cap top moves linearly over 130 − 50.4 = 79.6 pixels, and proportion 1 is at the
        // top: 0.5 gives 39.8.
        float proportion, capTop;
    } table[] { { 1.0f, 0.0f }, { 0.5f, 39.8f }, { 0.0f, 79.6f } };

    for (const auto& row : table)
        EXPECT_NEAR (FaderPainter::capTop (0.0f, 130.0f, row.proportion, 12.0f), row.capTop, 1.0e-4f) << row.proportion;

    // The end ticks mark the cap's centre at the extremes.
    EXPECT_NEAR (FaderPainter::tickCentre (0.0f, 130.0f, 0, 12.0f), 25.2f, 1.0e-4f);
    EXPECT_NEAR (FaderPainter::tickCentre (0.0f, 130.0f, 12, 12.0f), 130.0f - 25.2f, 1.0e-4f);
}

TEST (FaderGeometry, DefaultTrackAndThumb)
{
    // In a 50 x 200 box, the track is 2 pixels wide, centred at x 25, and inset 1.5 at each end:
    // 1.5 + 197 + 1.5 = 200.
    const auto track = vl::sliderTrack (50.0f, 200.0f);
    EXPECT_EQ (track, juce::Rectangle<float> (24.0f, 1.5f, 2.0f, 197.0f));
    // The thumb spans the full width and is 1.5 tall. Proportion 1 puts its top at the track's
    // top, 1.5, and proportion 0 puts it at 197.
    EXPECT_EQ (vl::sliderThumb (50.0f, 200.0f, 1.0f), juce::Rectangle<float> (0.0f, 1.5f, 50.0f, 1.5f));
    EXPECT_EQ (vl::sliderThumb (50.0f, 200.0f, 0.0f), juce::Rectangle<float> (0.0f, 197.0f, 50.0f, 1.5f));
}

TEST (Knob, IsARotaryControlWithoutTextBoxNamedAfterItsParameter)
{
    juce::ScopedJuceInitialiser_GUI juce;
    // An empty painter with a parameter id. The component ID becomes that parameter's string id.
    vl::Knob bound ({}, parameterIdFor (paramVolume));
    EXPECT_EQ (bound.getComponentID(), "Volume");
    EXPECT_EQ (bound.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_EQ (bound.getTextBoxPosition(), juce::Slider::NoTextBox);
    // These are the same 1.2π and 2.8π used by the geometry test above.
    EXPECT_FLOAT_EQ (bound.getRotaryParameters().startAngleRadians, 3.7699112f);
    EXPECT_FLOAT_EQ (bound.getRotaryParameters().endAngleRadians, 8.7964594f);
    EXPECT_TRUE (bound.getRotaryParameters().stopAtEnd);
    EXPECT_EQ (bound.accentColour, juce::Colour (0xff4a9eff));

    // With no parameter id, the knob has neither a component ID nor a parameter id.
    vl::Knob unbound ({});
    EXPECT_TRUE (unbound.getComponentID().isEmpty());
    EXPECT_FALSE (unbound.getParameterID().has_value());
}

TEST (Knob, PaintRecordCarriesTheValueAndFallsBackToTheNameForItsLabel)
{
    EditorFixture fixture;
    vl::Knob knob ({}, parameterIdFor (paramVolume));
    knob.setName ("volume knob");
    knob.setSize (60, 40);
    fixture.shared->attachSlider ("Volume", knob);

    auto info = knob.makePaintInfo();
    EXPECT_EQ (info.bounds, juce::Rectangle<float> (0, 0, 60, 40));
    // With no label set, the paint record falls back to the component name. The explicit label
    // below takes its place.
    EXPECT_EQ (info.label, "volume knob");
    EXPECT_EQ (info.valueText, fixture.parameter (paramVolume).getCurrentValueAsText());
    // The record's angle must agree with knobAngle applied to its own start, end and proportion.
    EXPECT_NEAR (info.angle, vl::knobAngle (info.startAngle, info.endAngle, info.proportion), 1.0e-6f);

    knob.label = "VOLUME";
    EXPECT_EQ (knob.makePaintInfo().label, "VOLUME");
    // The knob was declared after the fixture, so it is destroyed first. Clearing the links here
    // drops the attachment while the knob still exists.
    fixture.shared->sliderLinks.clear();
}

TEST (Knob, WithoutAPainterItDrawsNothingButStillTurns)
{
    juce::ScopedJuceInitialiser_GUI juce;
    vl::Knob knob ({});
    knob.setRange (0.0, 1.0);
    knob.setSize (50, 50);

    const auto image = snapshotOf (knob);
    // Without a painter, every pixel must stay fully transparent. ASSERT stops at the first one
    // that is not.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0);

    // Hover and drag state are still tracked even though nothing is drawn.
    knob.mouseEnter (mouseAt (knob, { 25, 25 }));
    EXPECT_TRUE (knob.isHovered());
    knob.mouseDown (mouseAt (knob, { 25, 25 }));
    EXPECT_TRUE (knob.isDragging());
    knob.mouseDrag (mouseAt (knob, { 25, 5 }));
    knob.mouseUp (mouseAt (knob, { 25, 5 }));
    EXPECT_FALSE (knob.isDragging());
    knob.mouseExit (mouseAt (knob, { 25, 5 }));
    EXPECT_FALSE (knob.isHovered());
}

TEST (KnobPainter, PointerAtTheValueInTheAccentColourOverADarkCap)
{
    EditorFixture fixture;
    fixture.shared->layoutUnit = 12.0f;
    // A panel painter with no arc and a 0.25-unit tick inset.
    vl::Knob knob (KnobPainter::createPanelPainter (*fixture.shared, false, 0.25f), parameterIdFor (paramVolume));
    knob.accentColour = paletteOrange();
    knob.setRange (0.0, 1.0);
    knob.setBounds (0, 0, 108, 108);

    const juce::Point<float> centre (54, 54);
    const auto r = 0.61f * 54.0f;
    for (const auto proportion : { 0.0, 1.0 })
    {
        knob.setValue (proportion, juce::dontSendNotification);
        const auto image = snapshotOf (knob);
        saveSnapshot (image, proportion == 0.0 ? "knob_min" : "knob_max");

        const auto angle = vl::knobAngle (knob.getRotaryParameters().startAngleRadians,
                                          knob.getRotaryParameters().endAngleRadians, (float) proportion);
        // The probe lies on the pointer's line at 0.7 r. The same distance at angle + π, on the
        // opposite side, must show the dark cap instead.
        const auto onPointer = KnobPainter::pointAt (centre, 0.7f * r, angle).toInt();
        const auto otherSide = KnobPainter::pointAt (centre, 0.7f * r, angle + pi).toInt();
        EXPECT_TRUE (near (image.getPixelAt (onPointer.x, onPointer.y), paletteOrange())) << proportion;
        EXPECT_TRUE (near (image.getPixelAt (otherSide.x, otherSide.y), paletteDark())) << proportion;
    }
}

TEST (KnobPainter, TicksOrArcInTheInkOfThePanel)
{
    EditorFixture fixture;
    fixture.shared->layoutUnit = 12.0f;

    const struct
    {
        bool arc;
        float inset;
        int panelColor;
    } table[] { { false, 0.0f, 0 }, { false, 0.25f, 0 }, { true, 0.0f, 0 }, { false, 0.0f, 4 }, { true, 0.0f, 7 } };

    for (const auto& row : table)
    {
        // The painter reads the panel index from the shared processor's settings. Index 7 is out
        // of range.
        fixture.processor->globalSettings.panelColor = row.panelColor;
        vl::Knob knob (KnobPainter::createPanelPainter (*fixture.shared, row.arc, row.inset));
        knob.setBounds (0, 0, 108, 108);
        const auto image = snapshotOf (knob);

        // Straight up: the middle tick spans 0.75 R .. R (less the inset); the arc lies at 0.78 R.
        const auto ink = inkColour (row.panelColor);
        // Samples the centre column at a distance straight up from the centre (54, 54), which is
        // the middle of the 1.2π..2.8π range.
        const auto at = [&image] (float radiusFromTop)
        { return image.getPixelAt (54, juce::roundToInt (54.0f - radiusFromTop)); };
        // The inset is in layout units: 0.25 at unit 12 is 3 pixels.
        const auto inset = row.inset * 12.0f;
        if (row.arc)
        {
            EXPECT_TRUE (showsColour (at (0.78f * 54.0f), ink)) << row.panelColor;
            // In arc mode, nothing is drawn out at 0.95 R, where ticks would be.
            EXPECT_EQ (at (0.95f * 54.0f).getAlpha(), 0) << "no ticks with the arc";
        }
        else
        {
            EXPECT_TRUE (showsColour (at (0.9f * 54.0f - inset), ink)) << row.inset << " " << row.panelColor;
            // 1.5 pixels beyond the tick's outer end, R less the inset, must be transparent.
            EXPECT_EQ (at (54.0f - inset + 1.5f).getAlpha(), 0) << "ticks end at R less the inset: " << row.inset;
        }
    }
}

TEST (FaderPainter, CapAndAccentStripeAtTheValueOverTheSlotInThePanelColour)
{
    EditorFixture fixture;
    fixture.shared->layoutUnit = 12.0f;
    vl::Slider fader (FaderPainter::createPanelPainter (*fixture.shared), parameterIdFor (paramCutoff));
    fader.accentColour = paletteGreen();
    fader.setRange (0.0, 1.0);
    fader.setBounds (0, 0, 52, 130);

    // Index 9 lies past the five panel colours, which covers the clamped case checked below.
    for (const auto panel : { 1, 4, 9 })
    {
        fixture.processor->globalSettings.panelColor = panel;
        for (const auto proportion : { 0.0f, 0.5f, 1.0f })
        {
            fader.setValue (proportion, juce::dontSendNotification);
            const auto image = snapshotOf (fader);
            saveSnapshot (image, "fader_" + juce::String (panel) + "_" + juce::String (proportion));

            // The stripe sits at the cap's centre, cap top + 25.2. At proportion 0.5 that is 39.8
            // + 25.2 = 65.
            const auto stripe = FaderPainter::capTop (0.0f, 130.0f, proportion, 12.0f) + 25.2f;
            // x 26 is the middle of the 52-pixel fader, where the accent stripe runs. Seven pixels
            // above it, at x 20, the dark cap shows.
            EXPECT_TRUE (near (image.getPixelAt (26, juce::roundToInt (stripe)), paletteGreen())) << proportion;
            EXPECT_TRUE (near (image.getPixelAt (20, juce::roundToInt (stripe) - 7), paletteDark(), 12)) << proportion;
        }

        // Where the cap is not, the slot shows the clamped panel colour through a faint grey.
        fader.setValue (1.0, juce::dontSendNotification);
        const auto image = snapshotOf (fader);
        // The slot is the panel colour mixed 10 % of the way toward mid grey.
        const auto slot = panelColour (panel).interpolatedWith (paletteMidGrey(), 0.1f);
        EXPECT_TRUE (near (image.getPixelAt (20, 120), slot, 4)) << panel;
    }
}

TEST (Fader, EachDragIsOneUndoStepOnTheProcessor)
{
    EditorFixture fixture;
    fixture.shared->layoutUnit = 12.0f;
    vl::Slider fader (FaderPainter::createPanelPainter (*fixture.shared), parameterIdFor (paramCutoff));
    fader.setBounds (0, 0, 52, 130);
    // Attaching the fader is what makes its drags change the parameter and record undo steps.
    fixture.shared->attachSlider (parameterIdString (paramCutoff), fader);
    const auto before = fixture.valueOf (paramCutoff);

    drag (fader, { { 26, 100 }, { 26, 80 }, { 26, 60 }, { 26, 40 } });
    const auto afterFirst = fixture.valueOf (paramCutoff);
    EXPECT_NE (afterFirst, before);
    EXPECT_EQ (fixture.undoSteps(), 1);

    // Dragging downward lowers the value and adds exactly one more undo step.
    drag (fader, { { 26, 40 }, { 26, 110 }, { 26, 120 } });
    EXPECT_LT (fixture.valueOf (paramCutoff), afterFirst);
    EXPECT_EQ (fixture.undoSteps(), 2);

    // The undos run in reverse: the first restores the value after the first drag, the second
    // restores the original.
    fixture.processor->undoManager.undo();
    EXPECT_FLOAT_EQ (fixture.valueOf (paramCutoff), afterFirst);
    fixture.processor->undoManager.undo();
    EXPECT_FLOAT_EQ (fixture.valueOf (paramCutoff), before);

    fixture.shared->sliderLinks.clear();
}

TEST (Fader, TheCapStaysUnderThePointerAtEveryWidth)
{
    EditorWindow window;
    const struct
    {
        const char* what;
        size_t fader;
        NumericalParamID parameter;
        float value;
    } faders[] {
        { "Sustain at 100 %", 15, paramSustain, 100.0f },
        { "Cutoff at 6 kHz", 8, paramCutoff, 6000.0f },
        { "Attack at its shortest", 13, paramAttack, 1.5f },
        { "Resonance at 35 %", 9, paramResonance, 35.0f },
    };

    // These are the minimum, default and maximum widths, each with its height taken from the fixed
    // ratio.
    for (const auto width : { 600, 1200, 2000 })
        for (const auto& f : faders)
        {
            SCOPED_TRACE (testing::Message() << f.what << " at " << width);
            window->setSize (width, (int) std::lround (width / 2.166847));
            auto& fader = window->getFader (f.fader);
            auto& parameter = *window.processor->valueTreeState.getParameter (parameterIdString (f.parameter));
            // convertTo0to1 maps the value in the parameter's own units to the normalised value
            // the host sets.
            parameter.setValueNotifyingHost (parameter.convertTo0to1 (f.value));
            const auto value = fader.getValue();
            const auto x = 0.5f * (float) fader.getWidth();
            const auto travel = FaderPainter::travel ((float) fader.getHeight(), window->getShared().layoutUnit);
            // The cap centre in pixels: travel.top at proportion 1, falling linearly over
            // travel.length down to proportion 0.
            const auto centre = [&]
            { return travel.top + (1.0f - (float) fader.valueToProportionOfLength (fader.getValue())) * travel.length; };
            const auto c = centre();

            // Pressed on its stripe, or anywhere on the cap, and let go: nothing changes.
            for (const auto offset : { 0.0f, -0.45f * travel.capHeight, 0.45f * travel.capHeight })
            {
                drag (fader, { { x, c + offset } });
                EXPECT_EQ (fader.getValue(), value) << offset;
            }

            // Dragged, the cap moves with the pointer pixel for pixel, and back where the press
            // began the value is the one it had.
            const auto by = c > 0.5f * travel.length + travel.top ? -0.3f * travel.length : 0.3f * travel.length;
            // The press lands 5 pixels above the centre. The cap must then move by exactly `by`,
            // keeping that grab offset rather than jumping to the pointer.
            fader.mouseDown (mouseAt (fader, { x, c - 5.0f }));
            fader.mouseDrag (mouseAt (fader, { x, c - 5.0f + by }));
            EXPECT_NEAR (centre(), c + by, 0.02f);
            fader.mouseDrag (mouseAt (fader, { x, c - 5.0f }));
            fader.mouseUp (mouseAt (fader, { x, c - 5.0f }));
            EXPECT_EQ (fader.getValue(), value);

            // A press beside the cap brings its centre under the pointer; past an end it stops.
            const auto beside = c + 2.0f * by;
            // Two steps of `by` put the press more than half a cap height from the centre, so it
            // is beside the cap.
            ASSERT_GT (std::abs (beside - c), 0.5f * travel.capHeight);
            drag (fader, { { x, beside } });
            EXPECT_NEAR (centre(), beside, 0.02f);
            // Dragging far above the slot stops at the maximum, and dragging far below it stops at
            // the minimum.
            drag (fader, { { x, beside }, { x, -1000.0f } });
            EXPECT_EQ (fader.getValue(), fader.getMaximum());
            drag (fader, { { x, travel.top }, { x, 1000.0f } });
            EXPECT_EQ (fader.getValue(), fader.getMinimum());
        }
}
