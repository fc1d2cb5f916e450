// The Settings and Extras views inside the real editor window, opened by its buttons.
#include "editor/look/Palette.h"
#include "editor/widgets/PopView.h"
#include "editor/widgets/Tooltip.h"
#include "tests/editor/EditorWindowFixture.h"
#include "tests/editor/views/ViewTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ombrex::test;

namespace
{
// Clicks the SETTINGS button and then ends every running animation at its final position, so the
// returned view already has its final bounds. It dereferences the editor's settings view without a
// check, so the click must have created it.
SettingsView& openSettings (EditorWindow& window)
{
    window.clickButton ("SETTINGS");
    juce::Desktop::getInstance().getAnimator().cancelAllAnimations (true);
    return *window->getSettingsView();
}
} // namespace

// The setup lambda turns tooltips on in the processor's global settings, and the first assertion
// expects the editor to hold a tooltip already. The Settings toggle then removes that tooltip and
// creates a new one, and the count of tooltip windows under the editor must stay at zero or one
// throughout.
TEST (ViewsInTheEditor, TheTooltipSwitchKeepsAtMostOneTooltipWindowInTheEditor)
{
    EditorWindow window ([] (OmbrexAudioProcessor& p) { p.globalSettings.toolTips = true; });
    auto& shared = window->getShared();
    const auto* opened = shared.tooltip.get();
    ASSERT_NE (opened, nullptr) << "the editor made one as it opened";

    auto* view = &openSettings (window);
    // Opening the view reads the setting into the toggle without replacing the shared tooltip; the
    // pointer itself is compared, not just the count.
    EXPECT_TRUE (view->getTooltipsToggle().getToggleState());
    EXPECT_EQ (shared.tooltip.get(), opened);

    click (view->getTooltipsToggle());
    // Switching off must both reset the shared pointer and leave no tooltip window anywhere under
    // the editor.
    EXPECT_EQ (shared.tooltip, nullptr);
    EXPECT_EQ (tooltipWindowsIn (*window.editor), 0);

    click (view->getTooltipsToggle());
    // Switching back on makes a fresh tooltip of exactly this template type, parented to the
    // editor itself rather than to the view.
    ASSERT_NE (dynamic_cast<vl::Tooltip<SharedInterface>*> (shared.tooltip.get()), nullptr);
    EXPECT_EQ (shared.tooltip->getParentComponent(), window.editor);
    EXPECT_EQ (tooltipWindowsIn (*window.editor), 1);

    // Opening the view again, and the window again, keeps the one window.
    const auto* made = shared.tooltip.get();
    // The pointer is taken again from the returned reference; a second open must not add a
    // tooltip, and neither must reopening the window.
    view = &openSettings (window);
    EXPECT_EQ (shared.tooltip.get(), made);
    EXPECT_EQ (tooltipWindowsIn (*window.editor), 1);
    window.reopen();
    EXPECT_EQ (tooltipWindowsIn (*window.editor), 1);
}

// Presses the panel-colour pop-up at its centre to open its list, which must sit directly on the
// editor and fill it; choosing the onoSendaiPanel entry stores it in the processor's global
// settings and detaches the list.
TEST (ViewsInTheEditor, PanelColourListOpensOverTheEditorAndRepaintsItAll)
{
    EditorWindow window;
    auto& view = openSettings (window);
    auto& popUp = view.getPanelColourPopUp();
    popUp.mouseDown (mouseAt (popUp, popUp.getLocalBounds().getCentre().toFloat()));
    auto* list = popUp.getList();
    ASSERT_NE (list, nullptr);
    EXPECT_EQ (list->getParentComponent(), window.editor) << "the list covers the whole window";
    EXPECT_EQ (list->getBounds(), window->getLocalBounds());

    // A press and a release at the entry's centre, both in list coordinates, make the choice.
    const auto at = list->getEntry (onoSendaiPanel).getBounds().getCentre().toFloat();
    list->mouseDown (mouseAt (*list, at));
    list->mouseUp (mouseAt (*list, at));
    EXPECT_EQ (window.processor->globalSettings.panelColor, onoSendaiPanel);
    EXPECT_EQ (list->getParentComponent(), nullptr);

    // Behind the view the panel now paints in the fifth colour; closed, the window shows it.
    click (view.getCloseButton());
    const auto image = window.paint();
    saveSnapshot (image, "editor_after_ono_sendai_choice");
    // The panel's plain edge, weathered: lighter than any of the four other colours.
    EXPECT_GT (window.colourAt (image, 0.3f, 16.0f).getBrightness(), panelColour (0).getBrightness() + 0.2f);
}

// Toggles POLY in the Extras view, then expects the editor's UNDO button to restore both the
// voices parameter's normalised value and the button's toggle state.
TEST (ViewsInTheEditor, PolyIsUndoneByTheEditorsUndo)
{
    EditorWindow window;
    // Syncing the tree before clearing the history leaves the undo stack empty, so the single undo
    // below can only revert the POLY change.
    window.processor->valueTreeState.copyState();
    window.processor->undoManager.clearUndoHistory();
    window.clickButton ("EXTRAS");
    // The same settling as in openSettings, applied here to the Extras view.
    juce::Desktop::getInstance().getAnimator().cancelAllAnimations (true);
    auto& poly = window->getExtrasView()->getPolyButton();
    auto& voices = *window.processor->valueTreeState.getParameter (parameterIdString (paramVoices));
    // getValue returns the normalised 0 to 1 value; the last check expects the toggle to be on
    // exactly when this value is at least 0.5.
    const auto before = voices.getValue();

    click (poly);
    EXPECT_NE (voices.getValue(), before);
    window.processor->valueTreeState.copyState(); // the tree records the change when it syncs

    window.clickButton ("UNDO");
    EXPECT_EQ (voices.getValue(), before);
    EXPECT_EQ (poly.getToggleState(), before >= 0.5f);
}

// For each of the three views, opens it at 1200 x 554 and resizes while it may still be sliding
// in, then moves through three host sizes that keep roughly the same width-to-height ratio of
// 2.17. At each size the view must fill the editor and each visible child must lie inside it;
// after closing, a resize must not move the detached view.
TEST (ViewsInTheEditor, AnOpenViewCoversTheEditorAtEverySizeTheHostSets)
{
    EditorWindow window;
    const auto sizes = { juce::Point<int> (600, 277), { 2000, 923 }, { 1234, 569 } };

    for (const auto* id : { "ABOUT", "SETTINGS", "EXTRAS" })
    {
        SCOPED_TRACE (id);
        // Each view starts from the same size, so the later bounds checks do not depend on the
        // previous iteration.
        window->setSize (1200, 554);
        window.clickButton (id);
        // The casts give the conditional operator one common pointer type.
        juce::Component* view = juce::String (id) == "ABOUT"      ? (juce::Component*) window->getAboutView()
                                : juce::String (id) == "SETTINGS" ? (juce::Component*) window->getSettingsView()
                                                                  : (juce::Component*) window->getExtrasView();
        ASSERT_NE (view, nullptr);

        // A size set while the view still slides in lands it at once, over the whole editor.
        window->setSize (900, 415);
        // No animation is cancelled here; the resize itself must have ended the slide.
        EXPECT_FALSE (juce::Desktop::getInstance().getAnimator().isAnimating (view));
        EXPECT_EQ (view->getBounds(), window->getLocalBounds());

        for (const auto size : sizes)
        {
            window->setSize (size.x, size.y);
            EXPECT_EQ (view->getBounds(), window->getLocalBounds()) << size.toString();
            for (auto* child : view->getChildren())
                if (child->isVisible())
                {
                    EXPECT_TRUE (view->getLocalBounds().contains (child->getBounds()))
                        << size.toString() << " " << child->getName();
                }
        }

        // Its own click closes it at the size it has now; closed, it stays where it was.
        if (auto* about = window->getAboutView(); view == about)
            about->mouseDown (mouseAt (*about, { 0.85f * (float) about->getWidth(), 0.5f * (float) about->getHeight() }));
        else
            click (juce::String (id) == "SETTINGS" ? window->getSettingsView()->getCloseButton()
                                                   : window->getExtrasView()->getCloseButton());
        EXPECT_EQ (view->getParentComponent(), nullptr);
        const auto closedAt = view->getBounds();
        window->setSize (1200, 554);
        // closedAt is read after the close, so this check shows that the detached view ignores the
        // window's later resize.
        EXPECT_EQ (view->getBounds(), closedAt);
    }
}

// Opens the panel-colour list and resizes the window three times. Heights come from width /
// 2.166847: for example, 600 gives 276.9, rounded to 277, and 1200 gives 553.8, rounded to 554.
TEST (ViewsInTheEditor, AnOpenPanelColourListFollowsTheWindow)
{
    EditorWindow window;
    auto& popUp = openSettings (window).getPanelColourPopUp();
    popUp.mouseDown (mouseAt (popUp, popUp.getLocalBounds().getCentre().toFloat()));
    auto* list = popUp.getList();
    ASSERT_NE (list, nullptr);

    for (const auto width : { 600, 2000, 1200 })
    {
        SCOPED_TRACE (width);
        window->setSize (width, (int) std::lround (width / 2.166847));
        EXPECT_EQ (list->getBounds(), window->getLocalBounds());

        // The panel opens from the pop-up's new place, at the new unit, inside the window.
        const auto u = window->getShared().layoutUnit;
        // The panel's left edge equals the pop-up's origin converted into window coordinates, so
        // the panel follows the pop-up after each resize.
        EXPECT_FLOAT_EQ (list->getPanel().getX(), (float) window->getLocalPoint (&popUp, juce::Point<int>()).x);
        EXPECT_TRUE (window->getLocalBounds().toFloat().reduced (1.5f * u).contains (list->getPanel()));
        // The entry height is 2.25 layout units, rounded; at a unit of 8 that would be 18 pixels.
        EXPECT_EQ (list->getEntry (0).getHeight(), juce::roundToInt (2.25f * u));
    }

    // It still chooses.
    const auto at = list->getEntry (2).getBounds().getCentre().toFloat();
    list->mouseDown (mouseAt (*list, at));
    list->mouseUp (mouseAt (*list, at));
    EXPECT_EQ (window.processor->globalSettings.panelColor, 2);
}
