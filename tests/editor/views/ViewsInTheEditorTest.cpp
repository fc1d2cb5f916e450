// The Settings and Extras views inside the real editor window, opened by its buttons.
#include "editor/Palette.h"
#include "editor/widgets/PopView.h"
#include "editor/widgets/Tooltip.h"
#include "tests/editor/EditorWindowFixture.h"
#include "tests/editor/views/ViewTestSupport.h"

#include <gtest/gtest.h>

using namespace ombrex::test;

namespace
{
SettingsView& openSettings (EditorWindow& window)
{
    window.clickButton ("SETTINGS");
    juce::Desktop::getInstance().getAnimator().cancelAllAnimations (true);
    return *window->getSettingsView();
}
} // namespace

TEST (ViewsInTheEditor, TheTooltipSwitchKeepsAtMostOneTooltipWindowInTheEditor)
{
    EditorWindow window ([] (OmbrexAudioProcessor& p) { p.globalSettings.toolTips = true; });
    auto& shared = window->getShared();
    const auto* opened = shared.tooltip.get();
    ASSERT_NE (opened, nullptr) << "the editor made one as it opened";

    auto* view = &openSettings (window);
    EXPECT_TRUE (view->getTooltipsToggle().getToggleState());
    EXPECT_EQ (shared.tooltip.get(), opened);

    click (view->getTooltipsToggle());
    EXPECT_EQ (shared.tooltip, nullptr);
    EXPECT_EQ (tooltipWindowsIn (*window.editor), 0);

    click (view->getTooltipsToggle());
    ASSERT_NE (dynamic_cast<vl::Tooltip<SharedInterface>*> (shared.tooltip.get()), nullptr);
    EXPECT_EQ (shared.tooltip->getParentComponent(), window.editor);
    EXPECT_EQ (tooltipWindowsIn (*window.editor), 1);

    // Opening the view again, and the window again, keeps the one window.
    const auto* made = shared.tooltip.get();
    view = &openSettings (window);
    EXPECT_EQ (shared.tooltip.get(), made);
    EXPECT_EQ (tooltipWindowsIn (*window.editor), 1);
    window.reopen();
    EXPECT_EQ (tooltipWindowsIn (*window.editor), 1);
}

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

TEST (ViewsInTheEditor, PolyIsUndoneByTheEditorsUndo)
{
    EditorWindow window;
    window.processor->valueTreeState.copyState();
    window.processor->undoManager.clearUndoHistory();
    window.clickButton ("EXTRAS");
    juce::Desktop::getInstance().getAnimator().cancelAllAnimations (true);
    auto& poly = window->getExtrasView()->getPolyButton();
    auto& voices = *window.processor->valueTreeState.getParameter (parameterIdString (paramVoices));
    const auto before = voices.getValue();

    click (poly);
    EXPECT_NE (voices.getValue(), before);
    window.processor->valueTreeState.copyState(); // the tree records the change when it syncs

    window.clickButton ("UNDO");
    EXPECT_EQ (voices.getValue(), before);
    EXPECT_EQ (poly.getToggleState(), before >= 0.5f);
}
