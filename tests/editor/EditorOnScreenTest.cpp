// The editor in a real window on an X server of the test's own: keyboard focus needs one.
#include "tests/editor/EditorWindowFixture.h"

#include "tests/support/MessageLoop.h"

#include <gtest/gtest.h>

using namespace ombrex::test;

TEST (EditorOnScreen, TheBrowserTakesTheKeysWhenItsFadeEnds)
{
    std::string problem;
    if (! useOwnDisplay (problem))
        GTEST_SKIP() << "needs an X server for real windows: " << problem;

    EditorWindow window;
    window->addToDesktop (0);
    window->setVisible (true);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return window->isShowing(); }));

    auto& browser = window->getBrowser();
    auto& animator = juce::Desktop::getInstance().getAnimator();
    window.clickAt (45.0f, 30.0f); // the preset's name

    // While it fades in, its image stands in for it and it cannot take the focus itself.
    EXPECT_TRUE (animator.isAnimating (&browser));
    EXPECT_FALSE (browser.isVisible());

    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! animator.isAnimating (&browser); }, 3000));
    EXPECT_TRUE (browser.isVisible());
    EXPECT_TRUE (runMessageLoopUntil ([&] { return browser.hasKeyboardFocus (false); }, 3000));

    // Escape, as the focused browser receives it, fades it out again.
    EXPECT_TRUE (browser.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (runMessageLoopUntil ([&] { return ! animator.isAnimating (&browser); }, 3000));
    EXPECT_FALSE (browser.isVisible());

    window->removeFromDesktop();
}
