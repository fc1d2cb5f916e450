// The editor in a real window on an X server of the test's own: keyboard focus needs one.
#include "tests/editor/EditorWindowFixture.h"

#include "tests/support/MessageLoop.h"
#include "tests/support/Snapshot.h"
#include "tests/support/WindowEvents.h"
#include "tools/host/X11Host.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace ombrex::test;

#define SKIP_WITHOUT_DISPLAY()                                                      \
    do                                                                              \
    {                                                                               \
        if (std::string problem; ! useOwnDisplay (problem))                         \
        {                                                                           \
            GTEST_SKIP() << "needs an X server for real windows: " << problem;      \
        }                                                                           \
    } while (false)

TEST (EditorOnScreen, TheBrowserTakesTheKeysAndKeepsThemThroughItsFade)
{
    SKIP_WITHOUT_DISPLAY();

    EditorWindow window;
    window->addToDesktop (0);
    window->setVisible (true);
    ASSERT_TRUE (waitFor ("the editor's window showing", [&] { return window->isShowing(); }));

    auto& browser = window->getBrowser();
    const auto fadeIn = [&] { return waitFor ("the browser's fade in", [&] { return browser.getAlpha() >= 1.0f; }); };
    const auto fadeOut = [&]
    {
        EXPECT_TRUE (browser.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
        return waitFor ("the browser's fade out", [&] { return ! browser.isVisible(); });
    };

    // It shows at once, fading in on its own alpha, and holds the focus from the start.
    window.clickAt (45.0f, 30.0f); // the preset's name
    EXPECT_TRUE (browser.isVisible());
    EXPECT_LT (browser.getAlpha(), 1.0f);
    EXPECT_TRUE (browser.hasKeyboardFocus (false));
    ASSERT_TRUE (fadeIn());

    // Escape, as the focused browser receives it, fades it out and hides it at the end.
    EXPECT_TRUE (browser.isVisible());
    ASSERT_TRUE (fadeOut());
    EXPECT_EQ (browser.getAlpha(), 0.0f);

    // A grab lost at the click is made good when the fade ends.
    window.clickAt (45.0f, 30.0f);
    browser.giveAwayKeyboardFocus();
    EXPECT_FALSE (browser.hasKeyboardFocus (true));
    ASSERT_TRUE (fadeIn());
    EXPECT_TRUE (waitFor ("the browser taking the focus back", [&] { return browser.hasKeyboardFocus (false); }));
    ASSERT_TRUE (fadeOut());

    // A column clicked during the fade keeps the focus when the fade ends.
    window.clickAt (45.0f, 30.0f);
    auto* column = browser.getColumn (0);
    ASSERT_NE (column, nullptr);
    column->getList().grabKeyboardFocus();
    ASSERT_TRUE (fadeIn());
    runMessageLoopFor (60);
    EXPECT_TRUE (browser.hasKeyboardFocus (true));
    EXPECT_FALSE (browser.hasKeyboardFocus (false));

    window->removeFromDesktop();
}

// A host that takes the keyboard focus for a moment after the Save Preset click (its own
// window) and then hands it back: the name typed at once, key by key on the X server, reaches
// the name field and Return saves it. The framework gives the returning focus to what held it
// when the window last lost it, the browser here, where the keys were lost and Return closed
// the browser unsaved.
TEST (EditorOnScreen, ANameTypedAfterSavePresetIsSavedWhenTheWindowGetsTheFocusLate)
{
    SKIP_WITHOUT_DISPLAY();
    std::string problem;
    const auto x = ombrex::host::X11Host::open (problem);
    ASSERT_NE (x, nullptr) << problem;
    if (! x->canMovePointer())
        GTEST_SKIP() << "the X server has no XTEST to type with";

    EditorWindow window;
    window->addToDesktop (0);
    window->setVisible (true);
    ASSERT_TRUE (waitFor ("the editor's window showing", [&] { return window->isShowing(); }));
    const auto editorWindow = (unsigned long) reinterpret_cast<std::uintptr_t> (window->getPeer()->getNativeHandle());

    auto& browser = window->getBrowser();
    window.clickAt (45.0f, 30.0f); // the preset's name
    ASSERT_TRUE (waitFor ("the browser faded in with the focus",
                          [&] { return browser.getAlpha() >= 1.0f && browser.hasKeyboardFocus (true); }));
    ASSERT_TRUE (handleWindowEventsSoFar (*window, *x));

    // The musician was in another window for a while.
    const auto elsewhere = x->createWindow (64, 64);
    x->focus (elsewhere);
    ASSERT_TRUE (
        waitFor ("the editor's window hearing it lost the focus", [&] { return ! browser.hasKeyboardFocus (true); }));

    browser.buttonClicked (&browser.getButton (5)); // Save Preset
    auto* save = browser.getSaveWindow();
    ASSERT_NE (save, nullptr);
    x->focus (elsewhere);
    x->focus (editorWindow);

    for (const auto* key : { "f", "r", "e", "s", "h", "Return" })
        ASSERT_TRUE (x->pressKey (key)) << key;

    EXPECT_TRUE (waitFor ("the typed name saved", [&] { return window.processor->currentPresetName == "fresh"; }))
        << "the name field reads \"" << save->nameField->getText() << "\", the browser is "
        << (browser.isVisible() ? "open" : "closed");
    x->destroy (elsewhere);
    window->removeFromDesktop();
}

TEST (EditorOnScreen, APressedCapIsRepaintedWithItsShadow)
{
    SKIP_WITHOUT_DISPLAY();
    std::string problem;
    const auto x = ombrex::host::X11Host::open (problem);
    ASSERT_NE (x, nullptr) << problem;

    // At 2000 wide a cap sinks by 5 pixels and its shadow lies 8 pixels off its face.
    EditorWindow window;
    window->setSize (2000, 923);
    window->addToDesktop (0);
    window->setVisible (true);
    ASSERT_TRUE (waitFor ("the editor's window showing", [&] { return window->isShowing(); }));

    // What the screen shows of an area, against the editor painted whole as it now is, once
    // the window has repainted (on a busy machine that may take many seconds).
    const auto screenMatchesThePaint = [&] (juce::Rectangle<int> area)
    {
        const auto painted = window.paint();
        const auto handle = (unsigned long) reinterpret_cast<uintptr_t> (window->getPeer()->getNativeHandle());
        int differing = 0;
        const auto deadline = juce::Time::getMillisecondCounter() + 20000;
        while (juce::Time::getMillisecondCounter() < deadline)
        {
            runMessageLoopFor (50);
            x->sync();
            ombrex::host::RgbImage shown;
            std::string error;
            if (! x->capture (handle, shown, error))
                return testing::AssertionFailure() << error;
            differing = 0;
            for (int py = area.getY(); py < area.getBottom(); ++py)
                for (int px = area.getX(); px < area.getRight(); ++px)
                    differing +=
                        near (juce::Colour (0xff000000 | shown.at (px, py)), painted.getPixelAt (px, py), 3) ? 0 : 1;
            if (differing == 0)
                return testing::AssertionSuccess();
        }
        return testing::AssertionFailure() << differing << " pixels of " << area.toString() << " are still stale after 20 s";
    };

    for (const auto* id : { "ABOUT", "SETTINGS", "EXTRAS", "OCTDOWN", "OCTUP", "LATCH" })
    {
        SCOPED_TRACE (id);
        auto& button = *window->findButton (id);
        const auto area = button.getBounds().expanded (12);
        button.setState (juce::Button::buttonDown);
        EXPECT_TRUE (screenMatchesThePaint (area)) << "pressed";
        button.setState (juce::Button::buttonNormal);
        EXPECT_TRUE (screenMatchesThePaint (area)) << "released";
    }

    window->removeFromDesktop();
}
