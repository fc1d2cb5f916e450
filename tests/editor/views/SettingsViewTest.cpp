/*
 * Tests the settings view over a processor that counts its MIDI-settings applications, each test
 * building a fresh ViewOnEditor of 1200 x 554 at unit 12 over default settings that a lambda may
 * change first. Controls are driven through their own mouse handlers, or through setValue with
 * synchronous notification. The test then reads the processor's global settings, its application
 * count, the globals file on disk or a snapshot of the painted view. Order matters: settings are
 * changed before the view is built, and the engine is checked only after the next processBlock.
 * Pixel checks compare against palette colours through near and showsColour, with tolerances
 * rather than exact values.
 */
#include "core/globals/GlobalSettingsFile.h"
#include "editor/Drawing.h"
#include "editor/look/EditorTexts.h"
#include "editor/look/Palette.h"
#include "editor/views/SettingsView.h"
#include "editor/widgets/PopView.h"
#include "editor/widgets/Tooltip.h"
#include "tests/editor/EditorWindowFixture.h"
#include "tests/editor/views/ViewTestSupport.h"

#include <gtest/gtest.h>

using namespace ombrex::test;

namespace
{
using Settings = ViewOnEditor<SettingsView>;

// Reads the file from disk on every call, so a text taken before an action and one taken after
// show whether anything was written.
juce::String globalsFileText (const Settings& s)
{
    return globalsFileFor (s.fixture.processor->presetsFolder).loadFileAsString();
}

/** Opens the panel-colour list and picks an entry, as a press and release on it do. */
void choosePanelColour (Settings& s, int index)
{
    // Pressing the closed pop-up's centre opens its list; the ASSERT returns from the helper if no
    // list appeared, so the press and release below never reach a null pointer.
    auto& popUp = s.view->getPanelColourPopUp();
    popUp.mouseDown (mouseAt (popUp, popUp.getLocalBounds().getCentre().toFloat()));
    auto* list = popUp.getList();
    ASSERT_NE (list, nullptr);
    // Press and release go to the same point, the entry's centre, as a real click would.
    const auto at = list->getEntry (index).getBounds().getCentre().toFloat();
    list->mouseDown (mouseAt (*list, at));
    list->mouseUp (mouseAt (*list, at));
}
} // namespace

TEST (SettingsView, ControlsStartFromTheGlobalSettings)
{
    // The settings change before the view exists, so every check below shows what the view reads
    // at construction.
    Settings s ([] (GlobalSettings& g)
    {
        g.toolTips = false;
        g.panelColor = 3;
        g.mpeMode = true;
        g.pbOverride = false;
        g.atSmoothing = true;
        g.pbOverrideRange = 24;
        g.atAttack = 120.0f;
        g.atRelease = 7.0f;
    });
    auto& v = *s.view;

    // Each row gives a button, its name, whether clicking toggles it and the state it should start
    // in; SAVE and CLOSE are plain buttons that start off.
    const struct
    {
        juce::TextButton& button;
        const char* name;
        bool toggles, on;
    } buttons[] { { v.getTooltipsToggle(), "TOOLTIPS", true, false }, { v.getMpeToggle(), "MPE", true, true },
                  { v.getPbOverrideToggle(), "PBOVERRIDE", true, false }, { v.getAtSmoothToggle(), "ATSMOOTH", true, true },
                  { v.getSaveButton(), "SAVE", false, false }, { v.getCloseButton(), "CLOSE", false, false } };
    for (const auto& b : buttons)
    {
        EXPECT_EQ (b.button.getName(), b.name);
        EXPECT_EQ (b.button.getClickingTogglesState(), b.toggles) << b.name;
        EXPECT_EQ (b.button.getToggleState(), b.on) << b.name;
        // Alpha 0 while visible: the buttons stay on the view and take clicks, though they paint
        // nothing seen on screen.
        EXPECT_EQ (b.button.getAlpha(), 0.0f) << b.name;
        EXPECT_TRUE (b.button.isVisible()) << b.name;
    }

    // panelColor 3 selects the fourth item, "Black".
    EXPECT_EQ (v.getPanelColourPopUp().getSelected(), 3);
    EXPECT_EQ (v.getPanelColourPopUp().getItems(), juce::StringArray ({ "Grey", "Blue", "Red", "Black", "Ono-Sendai" }));
    EXPECT_EQ (v.getPbRangeKnob().getValue(), 24.0);
    EXPECT_EQ (v.getAttackKnob().getValue(), 120.0);
    EXPECT_EQ (v.getReleaseKnob().getValue(), 7.0);
    EXPECT_EQ (v.getAttackKnob().accentColour, paletteOrange());
    // The fixture's own application at setup calls the base method directly, so any count here
    // could only come from building the view.
    EXPECT_EQ (s.processor().applications, 0) << "opening the view applies nothing";

    EXPECT_EQ (v.getMpeToggle().getTooltip(), editorText::settings::mpeTip);
    EXPECT_EQ (v.getCloseButton().getTooltip(), editorText::settings::closeTip);
    EXPECT_EQ (v.getPanelColourPopUp().getTooltip(), editorText::settings::panelColourTip);
}

TEST (SettingsView, LayoutInLayoutUnitsTruncatedToPixels)
{
    Settings s;
    auto& v = *s.view;
    // Each bound is a whole number of units truncated to pixels: x 156 is 13 units exactly, while
    // y 64 lies between 5 and 6 units.
    EXPECT_EQ (v.getUnit(), 12.0f);

    expectPlaces ({
        { v.getTooltipsToggle(), { 156, 64, 33, 16 } },    { v.getPanelColourPopUp(), { 88, 91, 134, 28 } },
        { v.getMpeToggle(), { 360, 68, 33, 16 } },         { v.getPbOverrideToggle(), { 360, 94, 33, 16 } },
        { v.getPbRangeKnob(), { 231, 136, 64, 64 } },      { v.getAtSmoothToggle(), { 360, 255, 33, 16 } },
        { v.getAttackKnob(), { 231, 297, 64, 64 } },       { v.getReleaseKnob(), { 309, 297, 64, 64 } },
        { v.getCloseButton(), { 1092, 494, 79, 36 } },     { v.getSaveButton(), { 1000, 494, 79, 36 } },
    });

    // Built over the same shared state with its unit of 12, this view still reports 9, so the view
    // takes the shared unit only when it is resized.
    SettingsView unsized (*s.fixture.shared);
    EXPECT_EQ (unsized.getUnit(), 9.0f) << "until the first resize";
}

TEST (SettingsView, TooltipSwitchCreatesAndDeletesTheOneTooltipWindow)
{
    Settings s ([] (GlobalSettings& g) { g.toolTips = false; });
    auto& shared = *s.fixture.shared;
    auto& toggle = s.view->getTooltipsToggle();
    // Starting with tips off means no window exists, so each toggle click below must create or
    // delete one.
    ASSERT_EQ (shared.tooltip, nullptr);
    EXPECT_FALSE (toggle.getToggleState());

    click (toggle);
    EXPECT_TRUE (s.settings().toolTips);
    ASSERT_NE (shared.tooltip, nullptr);
    // The window must be the editor's child; tooltipWindowsIn counts only the editor's direct
    // children.
    EXPECT_NE (dynamic_cast<vl::Tooltip<SharedInterface>*> (shared.tooltip.get()), nullptr);
    EXPECT_EQ (shared.tooltip->getParentComponent(), &s.editor) << "tips live inside the editor";
    EXPECT_EQ (tooltipWindowsIn (s.editor), 1);

    click (toggle);
    EXPECT_FALSE (s.settings().toolTips);
    EXPECT_EQ (shared.tooltip, nullptr);
    EXPECT_EQ (tooltipWindowsIn (s.editor), 0);

    // A window that is already there is kept: switching on never makes a second one.
    shared.tooltip = std::make_unique<vl::Tooltip<SharedInterface>> (shared, s.editor);
    // Keeping the raw pointer lets the test check identity: switching on must keep the window
    // placed here by hand, not replace it.
    const auto* existing = shared.tooltip.get();
    click (toggle);
    EXPECT_TRUE (s.settings().toolTips);
    EXPECT_EQ (shared.tooltip.get(), existing);
    EXPECT_EQ (tooltipWindowsIn (s.editor), 1);

    // Nor does a second view, opened while tips are on.
    s.view = std::make_unique<SettingsView> (shared);
    // The new view starts with tips already on and must show the toggle on without making a window
    // or applying MIDI settings.
    s.editor.addAndMakeVisible (*s.view);
    EXPECT_TRUE (s.view->getTooltipsToggle().getToggleState());
    EXPECT_EQ (shared.tooltip.get(), existing);
    EXPECT_EQ (tooltipWindowsIn (s.editor), 1);
    EXPECT_EQ (s.processor().applications, 0);
}

TEST (SettingsView, KnobsClampToWholeStepsAndShowTheirUnits)
{
    Settings s;
    auto& v = *s.view;
    // Rows show clamping to 1..96 semitones and 0..500 ms, and rounding to the nearest whole step:
    // 12.6 becomes 13, 37.4 becomes 37, 499.5 becomes 500 and 0.2 becomes 0.
    const struct
    {
        vl::Knob& knob;
        double set;
        int stored;
        const char* shown;
    } table[] {
        { v.getPbRangeKnob(), 200.0, 96, "96 ST" }, { v.getPbRangeKnob(), -3.0, 1, "1 ST" },
        { v.getPbRangeKnob(), 12.6, 13, "13 ST" },  { v.getAttackKnob(), 1000.0, 500, "500 MS" },
        { v.getAttackKnob(), -1.0, 0, "0 MS" },     { v.getAttackKnob(), 37.4, 37, "37 MS" },
        { v.getReleaseKnob(), 499.5, 500, "500 MS" }, { v.getReleaseKnob(), 0.2, 0, "0 MS" },
    };
    for (const auto& row : table)
    {
        row.knob.setValue (row.set, juce::sendNotificationSync);
        // knobValueText does not know its knob's unit, so the suffix is chosen here: semitones for
        // the range knob, milliseconds for the other two.
        const auto suffix = &row.knob == &v.getPbRangeKnob() ? editorText::settings::semitonesSuffix
                                                             : editorText::settings::millisecondsSuffix;
        EXPECT_EQ (SettingsView::knobValueText (row.knob, suffix), row.shown) << row.set;
    }

    // Rows run in order, so the settings hold each knob's last row: range 13 from 12.6, attack 37
    // from 37.4, release 0 from 0.2.
    EXPECT_EQ (s.settings().pbOverrideRange, 13);
    EXPECT_EQ (s.settings().atAttack, 37.0f);
    EXPECT_EQ (s.settings().atRelease, 0.0f);
}

TEST (SettingsView, ValueTextUnderAKnobFollowsIt)
{
    Settings s;
    // At unit 12 these are 18 x 12 = 216, 17.1 x 12 = 205.2 truncated to 205, 8 x 12 = 96 and 1.5
    // x 12 = 18.
    const auto valueArea = juce::Rectangle<int> (216, 205, 96, 18); // (18, 17.1, 8, 1.5) units
    s.view->getPbRangeKnob().setValue (48.0, juce::sendNotificationSync);
    const auto before = s.snapshot().getClippedImage (valueArea);

    s.view->getPbRangeKnob().setValue (7.0, juce::sendNotificationSync);
    const auto after = s.snapshot().getClippedImage (valueArea);

    int differing = 0;
    for (int y = 0; y < valueArea.getHeight(); ++y)
        for (int x = 0; x < valueArea.getWidth(); ++x)
            differing += before.getPixelAt (x, y) != after.getPixelAt (x, y) ? 1 : 0;
    // More than 20 changed pixels shows that the text under the knob was redrawn, not that a stray
    // pixel moved.
    EXPECT_GT (differing, 20);
}

TEST (SettingsView, EachMidiChangeAppliesTheSettingsOnceAndNothingElseDoes)
{
    Settings s;
    auto& v = *s.view;
    auto& count = s.processor().applications;

    // Rows run in order on one view, so each toggle flips from the state the row before left. A
    // count of 1 marks a setting the engine uses, 0 one it must not see. The second range row sets
    // 60 again to show that an unchanged value applies nothing.
    const struct
    {
        const char* what;
        std::function<void()> act;
        int applications;
    } table[] {
        { "MPE switch", [&] { click (v.getMpeToggle()); }, 1 },
        { "override switch", [&] { click (v.getPbOverrideToggle()); }, 1 },
        { "smoother switch", [&] { click (v.getAtSmoothToggle()); }, 1 },
        { "range knob", [&] { v.getPbRangeKnob().setValue (60.0, juce::sendNotificationSync); }, 1 },
        { "range knob to the value it has", [&] { v.getPbRangeKnob().setValue (60.0, juce::sendNotificationSync); }, 0 },
        { "attack knob", [&] { v.getAttackKnob().setValue (200.0, juce::sendNotificationSync); }, 1 },
        { "release knob", [&] { v.getReleaseKnob().setValue (10.0, juce::sendNotificationSync); }, 1 },
        { "tooltip switch", [&] { click (v.getTooltipsToggle()); }, 0 },
        { "panel colour", [&] { choosePanelColour (s, 2); }, 0 },
        { "SAVE", [&] { click (v.getSaveButton()); }, 0 },
    };
    for (const auto& row : table)
    {
        // count refers to the processor's own counter, so resetting it here isolates each row.
        count = 0;
        row.act();
        EXPECT_EQ (count, row.applications) << row.what;
    }

    // A drag applies once per step the knob takes.
    count = 0;
    // Steps are counted as changes of value, since a small move may not reach the next whole step;
    // the application count must match these steps, not the number of drag events.
    int steps = 0;
    auto& knob = v.getPbRangeKnob();
    auto last = knob.getValue();
    const auto centre = knob.getLocalBounds().getCentre().toFloat();
    knob.mouseDown (mouseAt (knob, centre));
    // The offsets climb upward from the centre, and the repeated -15 gives a drag event that
    // cannot move the knob.
    for (const auto dy : { -4.0f, -9.0f, -15.0f, -15.0f, -22.0f })
    {
        knob.mouseDrag (mouseAt (knob, centre.translated (0.0f, dy)));
        steps += knob.getValue() != last ? 1 : 0;
        last = knob.getValue();
    }
    knob.mouseUp (mouseAt (knob, centre.translated (0.0f, -22.0f)));
    // At least two steps makes the equality below more than zero equals zero.
    EXPECT_GT (steps, 1);
    EXPECT_EQ (count, steps);
}

TEST (SettingsView, MidiChangesReachTheEngineAtTheNextBlock)
{
    // With MPE off the instrument starts in legacy mode, so switching MPE on must change it.
    Settings s ([] (GlobalSettings& g) { g.mpeMode = false; g.atSmoothing = false; });
    auto& processor = s.processor();
    // One block before any change confirms the processor has taken the starting settings.
    processor.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    ASSERT_TRUE (processor.mpeInstrument.isLegacyModeEnabled());

    click (s.view->getMpeToggle());
    click (s.view->getAtSmoothToggle());
    s.view->getAttackKnob().setValue (200.0, juce::sendNotificationSync);
    click (s.view->getPbOverrideToggle());
    s.view->getPbRangeKnob().setValue (12.0, juce::sendNotificationSync);

    EXPECT_TRUE (processor.mpeInstrument.isLegacyModeEnabled()) << "not before the next block";
    // This block is where the applied settings reach the MPE instrument and the voices.
    processor.processBlock (buffer, midi);

    EXPECT_FALSE (processor.mpeInstrument.isLegacyModeEnabled());
    const auto& voice = processor.engine.getVoice (0);
    EXPECT_TRUE (voice.pressureSmoothing);
    // The 200 ms set on the attack knob reaches the voice as 0.2, in seconds.
    EXPECT_FLOAT_EQ (voice.pressureAttack, 0.2f);

    juce::MPENote note;
    note.pitchbend = juce::MPEValue::maxValue();
    // With the override on at range 12, a pitch bend at its maximum gives exactly 12 semitones.
    EXPECT_FLOAT_EQ (processor.computePitchBendSemitones (note), 12.0f);
}

TEST (SettingsView, OnlySaveWritesTheGlobalsFile)
{
    Settings s;
    // Writing first gives a known baseline on disk, with the default range of 48.
    s.fixture.processor->writeGlobalsFile();
    const auto before = globalsFileText (s);
    ASSERT_TRUE (before.contains ("pbOverrideRange=\"48\""));

    // The drag moves the range off 48, as the ASSERT below confirms, so an unwanted write would
    // change the file.
    drag (s.view->getPbRangeKnob(), { { 32, 32 }, { 32, 20 }, { 32, 5 }, { 32, -10 } });
    click (s.view->getMpeToggle());
    choosePanelColour (s, 1);
    ASSERT_NE (s.settings().pbOverrideRange, 48);
    EXPECT_EQ (globalsFileText (s), before) << "no write while the controls move";

    // CLOSE neither writes the file nor undoes the changes.
    click (s.view->getCloseButton());
    EXPECT_EQ (globalsFileText (s), before);
    EXPECT_TRUE (s.settings().mpeMode) << "closing keeps the changes for this instance";

    click (s.view->getSaveButton());
    GlobalSettings written;
    ASSERT_TRUE (readGlobalSettings (globalsFileFor (s.fixture.processor->presetsFolder), written));
    EXPECT_EQ (written.pbOverrideRange, s.settings().pbOverrideRange);
    EXPECT_TRUE (written.mpeMode);
    EXPECT_EQ (written.panelColor, 1);
    const auto folder = globalsFileFor (s.fixture.processor->presetsFolder).getParentDirectory();
    // The check covers the folder that holds the globals file.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, "*.tmp"), 0) << "no temporary file left beside it";
}

TEST (SettingsView, CloseTakesTheViewOffTheEditorWithoutDeletingIt)
{
    Settings s;
    click (s.view->getCloseButton());
    EXPECT_EQ (s.view->getParentComponent(), nullptr);
    // -1 means the view is no longer the editor's child, while s.view still owns the object.
    EXPECT_EQ (s.editor.getIndexOfChildComponent (s.view.get()), -1);
    EXPECT_EQ (s.processor().applications, 0);
}

TEST (SettingsView, PanelColourChoiceRepaintsInTheNewColours)
{
    Settings s ([] (GlobalSettings& g) { g.mpeMode = true; });
    // u matches the fixture's unit: the divider sample sits at 17 units, x 204, and the plain
    // sample lies on bare panel.
    const auto u = 12;
    const juce::Point<int> plain { 100, 300 }, divider { 17 * u, 300 };
    // Eight pixels right of the MPE toggle's centre lands on its knob, blue while MPE is on over
    // the grey panel.
    const auto mpeKnobSpot = s.view->getMpeToggle().getBounds().getCentre().translated (8, 0);

    auto image = s.snapshot();
    saveSnapshot (image, "settings_view_grey");
    EXPECT_TRUE (near (image.getPixelAt (plain.x, plain.y), panelColour (0)));
    EXPECT_TRUE (showsColour (image.getPixelAt (divider.x, divider.y), paletteOffWhite()));
    EXPECT_TRUE (near (image.getPixelAt (mpeKnobSpot.x, mpeKnobSpot.y), paletteBlue(), 4));

    choosePanelColour (s, onoSendaiPanel);
    EXPECT_EQ (s.settings().panelColor, onoSendaiPanel);
    EXPECT_EQ (s.view->getPanelColourPopUp().getSelected(), onoSendaiPanel);

    image = s.snapshot();
    saveSnapshot (image, "settings_view_ono_sendai");
    EXPECT_TRUE (near (image.getPixelAt (plain.x, plain.y), panelColour (onoSendaiPanel)));
    EXPECT_TRUE (showsColour (image.getPixelAt (divider.x, divider.y), paletteDark()));
    // Under this panel the accent turns red, both on the switch and on CLOSE's face 25 pixels left
    // of its centre.
    EXPECT_TRUE (near (image.getPixelAt (mpeKnobSpot.x, mpeKnobSpot.y), paletteRed(), 4));
    const auto closeFace = s.view->getCloseButton().getBounds().getCentre().translated (-25, 0);
    EXPECT_TRUE (near (image.getPixelAt (closeFace.x, closeFace.y), paletteRed(), 4));
}

TEST (SettingsView, NoAudioDeviceSectionInsideAHost)
{
    Settings s;
    const auto image = s.snapshot();
    // Where the device section's divider and pop-ups would stand (35 units on), only the panel.
    EXPECT_EQ (pixelsShowing (image, { 35 * 12, 20, 1200 - 35 * 12, 470 }, paletteOffWhite()), 0);
    // Ten children, the ten controls placed in the layout test, so no device controls were added.
    EXPECT_EQ (s.view->getNumChildComponents(), 10);
}

TEST (SettingsView, SwitchLabelsEndBeforeTheirSwitchesAtEverySize)
{
    for (const auto width : { 600, 1200, 2000 })
    {
        Settings s;
        s.resizeTo (width);
        const auto u = s.view->getUnit();
        const auto image = s.snapshot();
        saveSnapshot (image, "settings_view_" + juce::String (width));

        const struct
        {
            juce::Component& control;
            float labelX, labelY;
            const char* label;
        } rows[] { { s.view->getTooltipsToggle(), 2.0f, 5.3f, editorText::settings::showTooltips },
                   { s.view->getMpeToggle(), 19.0f, 5.6f, editorText::settings::mpeMode },
                   { s.view->getPbOverrideToggle(), 19.0f, 7.8f, editorText::settings::pitchBendOverride },
                   { s.view->getAtSmoothToggle(), 19.0f, 21.2f, editorText::settings::pressureSmoother },
                   { s.view->getPanelColourPopUp(), 2.0f, 7.9f, editorText::settings::panelColor } };

        for (const auto& row : rows)
        {
            // The label band is 1.6 units tall: at width 1200 the MPE label's band runs from 5.6 x
            // 12 = 67.2, truncated to 67, to 7.2 x 12 = 86.4, truncated to 86.
            const auto top = (int) (row.labelY * u), bottom = (int) ((row.labelY + 1.6f) * u);
            const auto left = (int) (row.labelX * u);
            // The pop-up's box starts 2 units inside its bounds.
            const auto isPopUp = &row.control == &s.view->getPanelColourPopUp();
            // At unit 12 the pop-up at x 88 has its box at 88 + 24 = 112.
            const auto controlLeft = row.control.getX() + (isPopUp ? (int) (2.0f * u) : 0);

            // The scan runs from the label's start to 3 units into the control; for the pop-up
            // only pixels above it or left of its box count, so the box's own text is ignored.
            int rightmostInk = -1;
            for (int y = top; y < bottom; ++y)
                for (int x = left; x < controlLeft + (int) (3.0f * u); ++x)
                    if ((! isPopUp || y < row.control.getY() || x < controlLeft)
                        && showsColour (image.getPixelAt (x, y), paletteOffWhite()))
                        rightmostInk = std::max (rightmostInk, x);

            // Ink must exist past the label's start and end more than 0.3 units before the
            // control: 3.6 truncated to 3 pixels at width 1200.
            EXPECT_GT (rightmostInk, left) << row.label << " at " << width;
            EXPECT_LT (rightmostInk, controlLeft - (int) (0.3f * u)) << row.label << " at " << width;
        }
    }
}

TEST (SettingsView, KnobCaptionsClearTheirKnobs)
{
    for (const auto width : { 600, 1200, 2000 })
    {
        Settings s;
        s.resizeTo (width);
        // Painted without children, so only the view's own captions are marked for pixelsTouching.
        const auto painted = paintedWithoutChildren (*s.view);

        for (auto* knob : { &s.view->getPbRangeKnob(), &s.view->getAttackKnob(), &s.view->getReleaseKnob() })
        {
            // panelColour (0) is the panel the fixture opens with, since the default settings are
            // in force.
            EXPECT_EQ (pixelsTouching (painted, *knob, panelColour (0)), 0) << width << " " << knob->getTooltip();
        }
    }
}

TEST (SettingsView, AViewOverAHandEditedGlobalsFileShowsWhatIsInForce)
{
    // A bend range of 0 and pressure times beyond the knobs' reach, or between their steps.
    const auto file = globalsFileFor (EditorFixture().processor->presetsFolder);
    const auto earlier = file.loadFileAsString();
    ASSERT_TRUE (file.replaceWithText ("<OmbrexGlobals uiWidth=\"1200\" uiHeight=\"554\" toolTips=\"1\" pbOverride=\"1\" "
                                       "pbOverrideRange=\"0\" atAttack=\"42.6\" atRelease=\"900\"/>"));
    {
        EditorWindow window;
        const auto& inForce = window.processor->globalSettings;
        // The processor clamps and rounds on loading: range 0 becomes 1, attack 42.6 becomes 43,
        // release 900 becomes 500.
        EXPECT_EQ (inForce.pbOverrideRange, 1);
        EXPECT_EQ (inForce.atAttack, 43.0f);
        EXPECT_EQ (inForce.atRelease, 500.0f);

        // Opening through the editor's SETTINGS button builds the view over the settings the
        // processor loaded.
        window.clickButton ("SETTINGS");
        const auto& view = *window->getSettingsView();
        EXPECT_EQ (SettingsView::knobValueText (view.getPbRangeKnob(), " ST"), "1 ST");
        EXPECT_EQ (SettingsView::knobValueText (view.getAttackKnob(), " MS"), "43 MS");
        EXPECT_EQ (SettingsView::knobValueText (view.getReleaseKnob(), " MS"), "500 MS");

        // SAVE writes back what was shown and in force.
        click (view.getSaveButton());
        GlobalSettings saved;
        ASSERT_TRUE (readGlobalSettings (file, saved));
        EXPECT_EQ (saved.pbOverrideRange, 1);
        EXPECT_EQ (saved.atRelease, 500.0f);
    }
    // Puts back the earlier text, so later tests in this process read the file as it was.
    file.replaceWithText (earlier);
}
