// The editor window as a host opens it: its size and limits, what it creates, the globals
// file it writes while it is resized, and what it keeps across a reopening.
#include "tests/editor/EditorWindowFixture.h"

#include "core/globals/GlobalSettingsFile.h"
#include "editor/look/EditorTexts.h"
#include "tests/editor/EditorFixture.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/Snapshot.h"

#include <gtest/gtest.h>

using namespace ombrex::test;

namespace
{
GlobalSettings globalsOnDisk (const OmbrexAudioProcessor& processor)
{
    // Width and height start at -1, which no opened window has, so a positive size read back must
    // have come from the file.
    GlobalSettings settings;
    settings.uiWidth = settings.uiHeight = -1;
    readGlobalSettings (globalsFileFor (processor.presetsFolder), settings);
    return settings;
}

juce::Point<int> sizeOf (const juce::Component& c) { return { c.getWidth(), c.getHeight() }; }
} // namespace

TEST (EditorWindow, OpensAtTheDefaultSizeWithItsLimitsAndWritesTheGlobalsFile)
{
    // The hook deletes the globals file before the editor opens, so the size checked below can
    // only have been written by the opening itself.
    EditorWindow window ([] (OmbrexAudioProcessor& p) { globalsFileFor (p.presetsFolder).deleteFile(); });
    auto& editor = *window;

    EXPECT_EQ (sizeOf (editor), juce::Point<int> (1200, 554));
    // The layout unit is one hundredth of the window width: 1200 gives 12.
    EXPECT_FLOAT_EQ (editor.getShared().layoutUnit, 12.0f);
    EXPECT_EQ (editor.getKnob (4).getBounds(), juce::Rectangle<int> (1050, 228, 108, 108));
    EXPECT_EQ (editor.getFader (0).getWidth(), 52);
    EXPECT_EQ (editor.getFader (0).getY(), 58);
    EXPECT_EQ (editor.getResizeCorner().getBounds(), juce::Rectangle<int> (1176, 530, 24, 24));

    auto* limits = editor.getConstrainer();
    ASSERT_NE (limits, nullptr);
    EXPECT_EQ (limits->getMinimumWidth(), 600);
    EXPECT_EQ (limits->getMinimumHeight(), 277);
    EXPECT_EQ (limits->getMaximumWidth(), 2000);
    EXPECT_EQ (limits->getMaximumHeight(), 923);
    // The resize helpers below use the same ratio to derive a height from a width.
    EXPECT_DOUBLE_EQ (limits->getFixedAspectRatio(), 2.166847);
    EXPECT_TRUE (editor.isResizable());

    // Opening writes the file, with the window's size.
    const auto onDisk = globalsOnDisk (*window.processor);
    EXPECT_EQ (onDisk.uiWidth, 1200);
    EXPECT_EQ (onDisk.uiHeight, 554);

    // The browser covers the window exactly and starts hidden; the three hidden buttons exist.
    EXPECT_EQ (editor.getBrowser().getBounds(), editor.getLocalBounds());
    EXPECT_FALSE (editor.getBrowser().isVisible());
    // These buttons exist for their ids but are invisible and have empty bounds.
    for (const auto* id : { "FAVORITE", "UNDO", "REDO" })
    {
        auto* button = editor.findButton (id);
        ASSERT_NE (button, nullptr) << id;
        EXPECT_FALSE (button->isVisible()) << id;
        EXPECT_TRUE (button->getBounds().isEmpty()) << id;
    }
}

TEST (EditorWindow, SizesFromTheSettingsOpenInsideTheLimits)
{
    // Zero or negative sizes fall back to the default of 1200 x 554, and oversize ones stop at
    // 2000 x 923. In the 2000 x 277 row, the width wins and the height follows it.
    const struct
    {
        int width, height;
        juce::Point<int> expected;
    } table[] {
        { 0, 0, { 1200, 554 } }, { -20, 554, { 1200, 554 } }, { 100000, 100000, { 2000, 923 } },
        { 2000, 277, { 2000, 923 } }, { 600, 277, { 600, 277 } }, { 1600, 738, { 1600, 738 } },
    };

    for (const auto& c : table)
    {
        EditorWindow window ([&c] (OmbrexAudioProcessor& p)
        {
            p.globalSettings.uiWidth = c.width;
            p.globalSettings.uiHeight = c.height;
        });
        EXPECT_EQ (sizeOf (*window), c.expected) << c.width << " x " << c.height;
        // For example, an expected width of 1600 gives a unit of 16.
        EXPECT_FLOAT_EQ (window->getShared().layoutUnit, (float) c.expected.x * 0.01f);
    }
}

TEST (EditorWindow, ResizingWritesTheGlobalsFileAFewTimesASecondEndingWithTheLastSize)
{
    EditorWindow window;
    // Each step narrows the window by 10 pixels and takes the height from the fixed ratio. Thirty
    // steps from 1200 end at 900 wide and lround(415.35) = 415 high.
    const auto drag = [&window] (int fromWidth, int steps)
    {
        for (int i = 1; i <= steps; ++i)
        {
            const auto width = fromWidth - 10 * i;
            window->setSize (width, (int) std::lround (width / 2.166847));
        }
    };

    drag (1200, 30);
    const auto last = sizeOf (*window);
    EXPECT_EQ (last, juce::Point<int> (900, 415));
    EXPECT_EQ (window.processor->globalSettings.uiWidth, 900);

    // The file lags behind the drag, then catches up by itself.
    EXPECT_NE (globalsOnDisk (*window.processor).uiWidth, 900);
    // The deferred write happens only while the message loop runs. This waits until the file shows
    // the final width.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return globalsOnDisk (*window.processor).uiWidth == 900; }));
    EXPECT_EQ (globalsOnDisk (*window.processor).uiHeight, 415);

    // Closed in the middle of a drag: the last size is still written.
    drag (900, 20);
    // Twenty more steps from 900 end at 700 x lround(323.05) = 323. Closing mid-drag must still
    // write that size.
    window.close();
    const auto onDisk = globalsOnDisk (*window.processor);
    EXPECT_EQ (onDisk.uiWidth, 700);
    EXPECT_EQ (onDisk.uiHeight, 323);

    // The same instance reopens at the size it last had.
    window.reopen();
    EXPECT_EQ (sizeOf (*window), juce::Point<int> (700, 323));
}

TEST (EditorWindow, TooltipsFollowTheSettingAndTheControlsAlwaysCarryTheirTexts)
{
    for (const bool tooltips : { true, false })
    {
        // A fresh window is made on each pass, since the setting is applied through the hook
        // before opening.
        EditorWindow window ([tooltips] (OmbrexAudioProcessor& p) { p.globalSettings.toolTips = tooltips; });
        auto* tooltip = window->getShared().tooltip.get();
        // The tooltip window exists only when tooltips are on, and then it is a child of the
        // editor.
        EXPECT_EQ (tooltip != nullptr, tooltips);
        if (tooltip != nullptr)
        {
            EXPECT_EQ (tooltip->getParentComponent(), window.editor);
        }

        // The tooltip texts are set on the controls whether tooltips are shown or not.
        EXPECT_EQ (window->getFader (0).getTooltip(), editorText::text (editorText::panelFaders[0].tooltip));
        EXPECT_EQ (window->getKnob (4).getTooltip(), editorText::text (editorText::panelKnobs[4].tooltip));
        ASSERT_NE (window->getPanelSwitch (8), nullptr);
        EXPECT_EQ (window->getPanelSwitch (8)->getTooltip(), editorText::text (editorText::panelSwitches[8].tooltip));
        EXPECT_EQ (window->findButton ("ABOUT")->getTooltip(), editorText::text ("About: plugin info and credits"));
        EXPECT_EQ (window->findButton ("LATCH")->getTooltip(),
                   editorText::text ("Latch: pressed keys hold until pressed again"));
    }
}

TEST (EditorWindow, EveryControlIsBoundToItsParameter)
{
    EditorWindow window;
    auto* cutoff = window.processor->valueTreeState.getParameter ("Cutoff");
    cutoff->setValueNotifyingHost (0.25f);
    // Fader 8 follows Cutoff: a normalised value of 0.25 puts the fader at a quarter of its
    // length.
    EXPECT_NEAR (window->getFader (8).valueToProportionOfLength (window->getFader (8).getValue()), 0.25, 1e-3);

    auto* volume = window.processor->valueTreeState.getParameter ("Volume");
    volume->setValueNotifyingHost (0.75f);
    EXPECT_NEAR (window->getKnob (4).valueToProportionOfLength (window->getKnob (4).getValue()), 0.75, 1e-3);

    // Every index listed in editorText::panelSwitches must have a switch component.
    for (size_t i = 0; i < editorText::panelSwitches.size(); ++i)
        EXPECT_NE (window->getPanelSwitch (i), nullptr) << i;
}

TEST (EditorWindow, AWindowReopenedWhileLatchIsOnShowsIt)
{
    EditorWindow window;
    // The LATCH click sets the processor's latchEnabled flag, which outlives the editor.
    window.clickButton ("LATCH");
    ASSERT_TRUE (window.processor->latchEnabled.load());

    // The new editor has to read the processor's flag, or its keyboard would start unlatched.
    window.reopen();
    EXPECT_TRUE (window->getKeyboard().isLatched());

    // So one click releases it.
    window.clickButton ("LATCH");
    EXPECT_FALSE (window.processor->latchEnabled.load());
    EXPECT_FALSE (window->getKeyboard().isLatched());
}

TEST (EditorWindow, ATipShowsInItsDarkBoxInsideTheWindow)
{
    EditorWindow window;
    auto* tooltip = window->getShared().tooltip.get();
    ASSERT_NE (tooltip, nullptr);

    // Near the bottom-right corner: the box moves left and above the pointer.
    const auto pointer = window->localPointToGlobal (juce::Point<int> (1190, 550));
    tooltip->displayTip (pointer, editorText::text (editorText::panelKnobs[4].tooltip));
    const auto box = tooltip->getBounds();
    EXPECT_TRUE (window->getLocalBounds().contains (box)) << box.toString();
    EXPECT_LT (box.getBottom(), 550);

    const auto shot = window.paint();
    saveSnapshot (shot, "editor-tooltip");
    // The sample is taken 4 pixels in from the box's left edge, at its vertical centre.
    const auto inside = shot.getPixelAt (box.getX() + 4, box.getCentreY());
    EXPECT_TRUE (near (inside, juce::Colour (0xff2a2a2c))) << inside.toDisplayString (false);
    tooltip->hideTip();
}
