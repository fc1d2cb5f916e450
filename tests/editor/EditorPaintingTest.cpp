// Pixel probes on snapshots of the whole window: panel colours, the Ono-Sendai weathering,
// the lamps, the LATCH cap, the title's width and the favourite star.
#include "tests/editor/EditorWindowFixture.h"

#include "editor/Drawing.h"
#include "editor/look/Palette.h"
#include "editor/PanelLamps.h"
#include "tests/editor/EditorFixture.h"
#include "tests/support/Snapshot.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ombrex::test;

namespace
{
// Plain panel, clear of every control and text.
constexpr float plainX = 37.0f, plainY = 20.0f;
// Near the left edge, where the weathering darkens the panel.
constexpr float edgeX = 0.3f, edgeY = 16.0f;

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return a.getBounds() == b.getBounds();
}

/** True when every pixel of a coarse grid over the window, the grip's corner left out, is
    the colour that `expected` gives for it. */
template <typename Expected>
bool coveredBy (const juce::Image& snapshot, Expected expected)
{
    for (int y = 5; y < snapshot.getHeight() - 40; y += 7)
        for (int x = 5; x < snapshot.getWidth() - 40; x += 7)
            if (snapshot.getPixelAt (x, y) != expected (x, y))
                return false;
    return true;
}

/** True when the window shows a view exactly as the view paints itself. */
bool showsAsItPaintsItself (const juce::Image& snapshot, juce::Component& view)
{
    const auto own = snapshotOf (view);
    return coveredBy (snapshot, [&own] (int x, int y) { return own.getPixelAt (x, y); });
}

void renderLfo (OmbrexAudioProcessor& processor, int samples)
{
    std::vector<float> left ((size_t) samples), right ((size_t) samples);
    processor.engine.renderBlock (left.data(), right.data(), samples);
}
} // namespace

TEST (EditorPainting, ThePanelShowsEachOfItsFiveColours)
{
    EditorWindow window;
    const struct
    {
        int setting, shown;
    } table[] { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 3 }, { 4, 4 }, { 7, 4 }, { -1, 0 } };

    for (const auto& c : table)
    {
        window.setPanelColour (c.setting);
        const auto shot = window.paint();
        saveSnapshot (shot, "editor-panel-" + juce::String (c.setting));
        auto expected = panelColour (c.shown);
        if (c.shown == onoSendaiPanel) // under the weathering
        {
            const auto p = window.at (plainX, plainY);
            expected = expected.overlaidWith (window->getPanelOverlay().getPixelAt (p.x, p.y));
        }
        EXPECT_TRUE (near (window.colourAt (shot, plainX, plainY), expected, c.shown == onoSendaiPanel ? 2 : 0))
            << "panelColor " << c.setting << ": " << window.colourAt (shot, plainX, plainY).toDisplayString (false);
    }
}

TEST (EditorPainting, TheWeatheringShowsOnlyOnTheOnoSendaiPanelAndAlwaysTheSame)
{
    EditorWindow window;

    for (int panel = 0; panel < onoSendaiPanel; ++panel)
    {
        window.setPanelColour (panel);
        EXPECT_EQ (window.colourAt (window.paint(), edgeX, edgeY), panelColour (panel)) << panel;
    }
    EXPECT_FALSE (window->getPanelOverlay().isValid());

    window.setPanelColour (onoSendaiPanel);
    const auto first = window.paint();
    const auto edge = window.colourAt (first, edgeX, edgeY);
    EXPECT_LT (edge.getBrightness(), panelColour (onoSendaiPanel).getBrightness() - 0.01f) << edge.toDisplayString (false);
    EXPECT_EQ (window->getPanelOverlay().getBounds(), juce::Rectangle<int> (0, 0, 1200, 553));
    EXPECT_TRUE (samePixels (first, window.paint()));

    // A second window paints the very same weathering.
    EditorWindow other ([] (OmbrexAudioProcessor& p) { p.globalSettings.panelColor = onoSendaiPanel; });
    EXPECT_TRUE (samePixels (first, other.paint()));

    window.setPanelColour (0);
    EXPECT_EQ (window.colourAt (window.paint(), edgeX, edgeY), panelColour (0));
}

TEST (EditorPainting, TheWeatheringStaysOffTheBrowserAndTheViews)
{
    EditorWindow window ([] (OmbrexAudioProcessor& p) { p.globalSettings.panelColor = onoSendaiPanel; });

    // The browser covers the whole panel: the window shows exactly what it paints itself.
    auto& browser = window->getBrowser();
    browser.setAlpha (1.0f);
    browser.setVisible (true);
    EXPECT_TRUE (showsAsItPaintsItself (window.paint(), browser));
    browser.setVisible (false);

    // Each view shows as it paints itself: the About page black with its texts and the game,
    // the Settings and Extras views the unweathered panel colour with their controls.
    for (const char* view : { "ABOUT", "SETTINGS", "EXTRAS" })
    {
        window.clickButton (view);
        juce::Desktop::getInstance().getAnimator().cancelAllAnimations (true);
        auto* shown = juce::String (view) == "ABOUT"      ? (juce::Component*) window->getAboutView()
                      : juce::String (view) == "SETTINGS" ? (juce::Component*) window->getSettingsView()
                                                          : (juce::Component*) window->getExtrasView();
        EXPECT_TRUE (showsAsItPaintsItself (window.paint(), *shown)) << view;
    }

    // Each view closes itself (the About page on a click, the others with CLOSE); then the
    // panel is weathered again.
    window->getAboutView()->mouseDown (mouseAt (*window->getAboutView(), { 10.0f, 10.0f }));
    for (juce::Component* close : { (juce::Component*) &window->getSettingsView()->getCloseButton(),
                                    (juce::Component*) &window->getExtrasView()->getCloseButton() })
    {
        close->mouseDown (mouseAt (*close, { 5.0f, 5.0f }));
        close->mouseUp (mouseAt (*close, { 5.0f, 5.0f }));
    }
    EXPECT_LT (window.colourAt (window.paint(), edgeX, edgeY).getBrightness(),
               panelColour (onoSendaiPanel).getBrightness() - 0.01f);
}

TEST (EditorPainting, TheLfoLampFollowsTheEnginesLfo)
{
    EditorWindow window;
    auto& engine = window.processor->engine;
    engine.setSampleRate (1000.0f);
    engine.setLfoShape (0); // triangle: +1 at phase 0, -1 at half a cycle
    engine.setLfoRate (1.0f);

    const struct
    {
        int samples;
        float value;
    } steps[] { { 500, -1.0f }, { 250, 0.0f }, { 250, 1.0f } };

    for (const auto& step : steps)
    {
        renderLfo (*window.processor, step.samples);
        ASSERT_NEAR (engine.getDisplayLfoValue(), step.value, 1e-4f);
        window->timerCallback();
        const auto lamp = window.colourAt (window.paint(), 4.1f, 1.35f);
        EXPECT_TRUE (near (lamp, lfoLampColour (step.value), 3)) << step.value << ": " << lamp.toDisplayString (false);
    }
}

TEST (EditorPainting, TheLatchCapStaysPressedWhileTheKeyboardIsLatched)
{
    EditorWindow window;
    // Inside the cap's face both when it rests and when it sinks, clear of its word.
    const auto probe = [&window] { return window.colourAt (window.paint(), 86.4f + 0.5f, 40.5333f + 1.7f); };

    EXPECT_TRUE (near (probe(), paletteBlue())) << probe().toDisplayString (false);
    window.clickButton ("LATCH");
    EXPECT_TRUE (near (probe(), pressedFaceColour (paletteBlue()))) << probe().toDisplayString (false);
    window.clickButton ("LATCH");
    EXPECT_TRUE (near (probe(), paletteBlue()));

    window.setPanelColour (onoSendaiPanel);
    window.clickButton ("LATCH");
    EXPECT_TRUE (near (probe(), pressedFaceColour (paletteRed()), 12)) << probe().toDisplayString (false);
}

TEST (EditorPainting, TheTitleIsExactlyAsWideAsTheLogoInBothLanguages)
{
    EditorWindow window;

    for (const int panel : { 0, onoSendaiPanel })
    {
        window.setPanelColour (panel);
        const auto shot = window.paint();
        const auto u = window->getShared().layoutUnit;
        const auto background = window.colourAt (shot, 45.0f, 23.2f);

        // Right of the divider, below the logo and above the lamps, only the title is drawn.
        int left = shot.getWidth(), right = -1;
        for (auto y = (int) (23.4f * u); y < (int) (26.0f * u); ++y)
            for (auto x = (int) (37.0f * u); x < (int) (57.0f * u); ++x)
                if (! near (shot.getPixelAt (x, y), background, 60))
                {
                    left = std::min (left, x);
                    right = std::max (right, x + 1);
                }

        EXPECT_NEAR (left, 38.0f * u, 2.0f) << "panel " << panel;
        EXPECT_NEAR (right, 53.5f * u, 2.0f) << "panel " << panel;
    }
}

TEST (EditorPainting, TheStarIsFilledForAFavourite)
{
    EditorWindow window;
    const auto& star = window->getPresetDisplay().starBox;
    const auto centre = [&] { return window.paint().getPixelAt ((int) star.getCentreX(), (int) star.getCentreY()); };

    EXPECT_TRUE (window->getBrowser().getCurrentPresetFile().existsAsFile());
    EXPECT_GT (centre().getBrightness(), 0.5f); // khaki inside the outline

    window.clickAt (55.0f, 30.0f); // the star zone
    EXPECT_LT (centre().getBrightness(), 0.3f);

    window.clickAt (55.0f, 30.0f);
    EXPECT_GT (centre().getBrightness(), 0.5f);
}
