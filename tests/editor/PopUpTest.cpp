/*
 * Tests the drop-down selector and the list it opens. layoutPopView is tested alone: it gives row
 * height 2.25 units and margin 1.5 units, fills columns top to bottom, and pulls the panel back
 * inside the window. PopUpInWindow puts a PlainPopUp, or a Stepping subclass with step dots, into
 * a 600 x 300 window. It records every reported choice in changes. Tests press the pop-up to open
 * its list as the window's top child, then drive the list with mouse events. Fades and highlights
 * move only when clock is advanced by hand.
 */
#include "editor/look/Palette.h"
#include "editor/widgets/PopUp.h"
#include "editor/widgets/PopView.h"
#include "tests/editor/EditorFixture.h"

#include <gtest/gtest.h>

using namespace ombrex::test;

namespace
{
const juce::StringArray panelColourItems { "Grey", "Blue", "Red", "Black", "Ono-Sendai" };

/** A pop-up inside a 600 x 300 window at unit 10, with a manual animation clock. */
template <typename PopUpType>
struct PopUpInWindow
{
    // Selected defaults to 1, which the later tests rely on when they expect "Blue" to be the
    // current choice.
    explicit PopUpInWindow (juce::StringArray items = panelColourItems, int selected = 1)
    {
        fixture.shared->layoutUnit = 10.0f;
        window.setSize (600, 300);
        popUp = std::make_unique<PopUpType> (*fixture.shared, items, selected,
                                             [this] (int index) { changes.push_back (index); });
        window.addAndMakeVisible (*popUp);
        // 112 x 24 at unit 10. open() presses at (56, 12), the centre, clear of any step areas at
        // the ends.
        popUp->setBounds (74, 76, 112, 24);
    }

    vl::PopView<SharedInterface>* open()
    {
        popUp->mouseDown (mouseAt (*popUp, { 56, 12 }));
        return popUp->getList();
    }

    juce::Point<float> entryCentre (int index) const
    {
        return popUp->getList()->getEntry (index).getBounds().getCentre().toFloat();
    }

    EditorFixture fixture;
    vl::ManualAnimationClock clock;
    juce::Component window;
    std::unique_ptr<PopUpType> popUp;
    std::vector<int> changes;
};

struct Stepping : vl::PopUp<SharedInterface>
{
    using vl::PopUp<SharedInterface>::PopUp;
};
} // namespace

TEST (PopViewLayout, ShortListInATallWindowIsOneColumnWhereThePopUpIs)
{
    const auto layout = vl::layoutPopView (5, 100.0f, 10.0f, { 50, 50 }, 600, 400);
    EXPECT_EQ (layout.columns, 1);
    EXPECT_EQ (layout.rowsPerColumn, 5);
    EXPECT_EQ (layout.panel, juce::Rectangle<float> (50, 50, 100, 112.5f));
    ASSERT_EQ (layout.entries.size(), 5u);
    // Rows are 22.5 high, so the panel is 5 x 22.5 = 112.5 and entry 4 starts at 50 + 4 x 22.5 =
    // 140.
    EXPECT_EQ (layout.entries[4], juce::Rectangle<int> (50, 140, 100, 22)); // 22.5 rounds to even
}

TEST (PopViewLayout, LongListInAShortWindowSpreadsOverColumnsAndIsPulledBackInside)
{
    // Unit 8: rows of 18, margin 12; (120 - 24) / 18 gives 5 rows, so 20 items need 4 columns.
    const auto layout = vl::layoutPopView (20, 90.0f, 8.0f, { 500, 60 }, 700, 120);
    EXPECT_EQ (layout.columns, 4);
    EXPECT_EQ (layout.rowsPerColumn, 5);
    // Placed at x 500 the 360-wide panel would pass 700 - 12 = 688, so x becomes 328. It would
    // also end at 150, past 120 - 12 = 108, so y becomes 18.
    EXPECT_EQ (layout.panel, juce::Rectangle<float> (328, 18, 360, 90)); // right edge 688, bottom 108
    ASSERT_EQ (layout.entries.size(), 20u);

    const struct
    {
        int entry;
        juce::Rectangle<int> bounds;
    } table[] {
        { 0, { 328, 18, 90, 18 } }, { 4, { 328, 90, 90, 18 } }, { 7, { 418, 54, 90, 18 } }, { 19, { 598, 90, 90, 18 } }
    };
    for (const auto& row : table)
        EXPECT_EQ (layout.entries[(size_t) row.entry], row.bounds) << row.entry;
}

TEST (PopViewLayout, UnevenColumnsFillTopToBottom)
{
    // Three rows fit: seven items in three columns of three, the last holding one.
    const auto layout = vl::layoutPopView (7, 50.0f, 10.0f, { 20, 20 }, 600, 30.0f + 3.0f * 22.5f);
    EXPECT_EQ (layout.columns, 3);
    EXPECT_EQ (layout.rowsPerColumn, 3);
    EXPECT_EQ (layout.entries[6].getX(), juce::roundToInt (layout.panel.getX() + 100.0f));
    EXPECT_EQ (layout.entries[6].getY(), juce::roundToInt (layout.panel.getY()));
}

TEST (PopViewLayout, APanelLargerThanTheWindowStaysAtTheTopLeftMargin)
{
    const auto layout = vl::layoutPopView (3, 90.0f, 8.0f, { 150, 30 }, 200, 40);
    EXPECT_EQ (layout.columns, 3); // not even one row fits: one row is kept
    EXPECT_EQ (layout.rowsPerColumn, 1);
    // The 270 x 18 panel cannot fit in 200 x 40, so it is pinned at the margin (12, 12) instead of
    // being pushed off the left or top.
    EXPECT_EQ (layout.panel.getPosition(), juce::Point<float> (12, 12));
}

TEST (PopViewLayout, NoItemsGiveNoPanel)
{
    const auto layout = vl::layoutPopView (0, 90.0f, 8.0f, { 10, 10 }, 600, 300);
    EXPECT_EQ (layout.columns, 0);
    EXPECT_TRUE (layout.panel.isEmpty());
    EXPECT_TRUE (layout.entries.empty());
}

TEST (PopUp, OpensItsListOverTheWholeWindowAndFadesItIn)
{
    PopUpInWindow<PlainPopUp> p;
    auto* list = p.open();
    ASSERT_NE (list, nullptr);
    EXPECT_EQ (list->getParentComponent(), &p.window);
    EXPECT_EQ (list->getBounds(), p.window.getLocalBounds());
    // The list must be the window's last child, so it draws above every other control.
    EXPECT_EQ (p.window.getIndexOfChildComponent (list), p.window.getNumChildComponents() - 1);
    EXPECT_FLOAT_EQ (list->getAlpha(), 0.0f);

    ASSERT_EQ (list->getNumEntries(), 5);
    EXPECT_EQ (list->getEntry (4).getText(), "ono-sendai");
    EXPECT_EQ (list->getEntry (4).getComponentID(), "4");
    EXPECT_EQ (list->getPanel().getPosition(), juce::Point<float> (74, 76));

    // The fade is linear over 300 ms: half at 150 ms and full at 300 ms.
    p.clock.advance (150.0);
    EXPECT_NEAR (list->getAlpha(), 0.5f, 0.01f);
    p.clock.advance (150.0);
    EXPECT_FLOAT_EQ (list->getAlpha(), 1.0f);

    // The current choice lights up as the list fades in.
    p.clock.advance (100.0);
    EXPECT_FLOAT_EQ (list->getEntry (1).getHighlight(), 1.0f);
    EXPECT_FLOAT_EQ (list->getEntry (0).getHighlight(), 0.0f);

    const auto image = snapshotOf (p.window);
    saveSnapshot (image, "popup_open");
    const auto panel = list->getPanel();
    EXPECT_TRUE (near (image.getPixelAt ((int) panel.getX() + 3, (int) panel.getY() + 3), paletteDark()));
}

TEST (PopUp, APressOnAnEntryChoosesItAndReleasingClosesTheList)
{
    PopUpInWindow<PlainPopUp> p;
    auto* list = p.open();
    const auto at = p.entryCentre (3);
    list->mouseDown (mouseAt (*list, at));
    // The choice is reported on the press, not the release, and the pop-up's own selection follows
    // at once.
    EXPECT_EQ (p.changes, (std::vector<int> { 3 }));
    EXPECT_EQ (p.popUp->getSelected(), 3);

    // The highlight animates from the old choice to the new one, and 400 ms is enough for both to
    // settle.
    p.clock.advance (400.0);
    EXPECT_FLOAT_EQ (list->getEntry (3).getHighlight(), 1.0f);
    EXPECT_FLOAT_EQ (list->getEntry (1).getHighlight(), 0.0f);

    list->mouseUp (mouseAt (*list, at));
    EXPECT_EQ (list->getParentComponent(), nullptr);
    // Releasing only closes the list. It adds no second report.
    EXPECT_EQ (p.changes.size(), 1u);
}

TEST (PopUp, PressingTheCurrentChoiceReportsItAgain)
{
    PopUpInWindow<PlainPopUp> p;
    auto* list = p.open();
    list->mouseDown (mouseAt (*list, p.entryCentre (1)));
    EXPECT_EQ (p.changes, (std::vector<int> { 1 }));
}

TEST (PopUp, DraggingAcrossTheListSelectsEachEntryItPasses)
{
    PopUpInWindow<PlainPopUp> p;
    auto* list = p.open();
    list->mouseDown (mouseAt (*list, p.entryCentre (0)));
    list->mouseDrag (mouseAt (*list, p.entryCentre (2)));
    list->mouseDrag (mouseAt (*list, p.entryCentre (4)));
    EXPECT_EQ (p.changes, (std::vector<int> { 0, 2, 4 }));
    EXPECT_EQ (list->getSelected(), 4);
}

TEST (PopUp, APressOutsideThePanelClosesTheListWithoutAChoice)
{
    PopUpInWindow<PlainPopUp> p;
    auto* list = p.open();
    list->mouseDown (mouseAt (*list, { 500, 250 }));
    list->mouseUp (mouseAt (*list, { 500, 250 }));
    EXPECT_TRUE (p.changes.empty());
    EXPECT_EQ (p.popUp->getSelected(), 1);
    EXPECT_EQ (list->getParentComponent(), nullptr);
}

TEST (PopUp, EachOpeningBuildsAFreshList)
{
    PopUpInWindow<PlainPopUp> p;
    auto* first = p.open();
    first->mouseUp (mouseAt (*first, { 1, 1 }));
    auto* second = p.open();
    EXPECT_NE (second, nullptr);
    EXPECT_EQ (second->getParentComponent(), &p.window);
    // The first list has been removed, so the window holds only the pop-up and the new list.
    EXPECT_EQ (p.window.getNumChildComponents(), 2);
}

TEST (PopUp, AListWithoutChoicesOpensNothing)
{
    // No items and a selection of 0: opening creates no list, and a step has nothing to move to.
    PopUpInWindow<PlainPopUp> p (juce::StringArray(), 0);
    p.open();
    EXPECT_EQ (p.popUp->getList(), nullptr);
    EXPECT_EQ (p.window.getNumChildComponents(), 1);

    p.popUp->stepChoice (1);
    EXPECT_TRUE (p.changes.empty());
}

TEST (PopUp, StepDotsMoveTheChoiceWithWrapAround)
{
    PopUpInWindow<Stepping> p (panelColourItems, 0);
    snapshotOf (*p.popUp); // the step areas are laid down by painting

    // x 10 and x 102 lie in the left and right step areas of the 112-wide pop-up.
    const juce::Point<float> left (10, 12), right (102, 12);
    p.popUp->mouseDown (mouseAt (*p.popUp, left));
    // Stepping left from choice 0 wraps to the last item, 4. Two right steps then wrap to 0 and
    // reach 1, and each step reports its choice.
    EXPECT_EQ (p.popUp->getSelected(), 4);
    p.popUp->mouseDown (mouseAt (*p.popUp, right));
    EXPECT_EQ (p.popUp->getSelected(), 0);
    p.popUp->mouseDown (mouseAt (*p.popUp, right));
    EXPECT_EQ (p.changes, (std::vector<int> { 4, 0, 1 }));
    EXPECT_EQ (p.popUp->getList(), nullptr) << "steps open no list";
}

TEST (PopUp, PlainPopUpHasNoStepDotsSoEveryPressOpensTheList)
{
    PopUpInWindow<PlainPopUp> p (panelColourItems, 0);
    snapshotOf (*p.popUp);
    // The same x that steps the Stepping pop-up opens the list here, since this pop-up has no step
    // areas.
    p.popUp->mouseDown (mouseAt (*p.popUp, { 10, 12 }));
    EXPECT_NE (p.popUp->getList(), nullptr);
    EXPECT_TRUE (p.changes.empty());
}

TEST (PopUp, DisplayShowsTheChoiceInLowerCaseInsideADarkBox)
{
    PopUpInWindow<PlainPopUp> p (panelColourItems, 4);
    p.window.setOpaque (true);
    const auto image = snapshotOf (*p.popUp);
    saveSnapshot (image, "popup_display");

    // The box: dark at half alpha within a mid-grey outline, the text in off-white.
    EXPECT_TRUE (near (image.getPixelAt (24, 4), paletteDark().withAlpha ((juce::uint8) 0x80), 4));
    int text = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 20; x < 92; ++x)
            text += showsColour (image.getPixelAt (x, y), paletteOffWhite(), 12) ? 1 : 0;
    EXPECT_GT (text, 30);
}
