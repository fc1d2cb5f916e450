// The About page over a real processor: its texts, its links through a recording opener,
// its two faces as the game starts and ends, closing, and what it paints.
#include "editor/views/AboutView.h"

#include "editor/look/Palette.h"
#include "editor/game/WraithScreen.h"
#include "editor/views/AboutTexts.h"
#include "tests/editor/EditorFixture.h"

#include <gtest/gtest.h>

#include <vector>

using ombrex::test::mouseAt;

namespace
{
struct RecordingOpener final : LinkOpener
{
    bool open (const juce::String& address) override
    {
        opened.push_back (address);
        return true;
    }
    std::vector<juce::String> opened;
};

/** The page at the editor's default size inside a stand-in editor, as the editor shows it. */
struct Page
{
    explicit Page (int width = 1200, int height = 554)
    {
        fixture.shared->layoutUnit = float (width) * 0.01f;
        editor.setSize (width, height);
        editor.addAndMakeVisible (page);
        page.setBounds (editor.getLocalBounds());
    }

    juce::Button& button (const juce::String& name)
    {
        for (auto* child : page.getChildren())
            if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->getName() == name)
                return *b;
        ADD_FAILURE() << "no button " << name;
        return *dynamic_cast<juce::Button*> (page.getChildComponent (1));
    }

    /** A click at a point of the game's logical screen. */
    void clickGame (float x, float y)
    {
        auto& game = page.getGame();
        const auto screen = WraithScreen::fit (float (game.getWidth()), float (game.getHeight()));
        game.mouseDown (mouseAt (game, { screen.offsetX + x * screen.scale, screen.offsetY + y * screen.scale }));
    }

    void clickPage (float x, float y) { page.mouseDown (mouseAt (page, { x, y })); }

    bool isOpen() const { return page.getParentComponent() == &editor; }

    ombrex::test::EditorFixture fixture;
    RecordingOpener opener;
    juce::Component editor;
    AboutView page { *fixture.shared, opener };
};
} // namespace

TEST (AboutView, TheGameIsTheFirstChildAndTheLinksHaveTheirPlaces)
{
    Page p;
    const float u = 12.0f;
    EXPECT_EQ (p.page.getChildComponent (0), &p.page.getGame());
    EXPECT_EQ (p.page.getGame().getBounds(), juce::Rectangle<int> (0, 0, 708, 554)); // 59 units

    const struct
    {
        const char* name;
        float x;
        const char* tooltip;
    } links[] { { "DISCORD", 62.5f, "Opens a browser with an invite to the Velloran Discord server." },
                { "WEB", 67.5f, "Opens a browser window to the Velloran web site." },
                { "MAIL", 72.5f,
                  "Opens an email, addressed to the Velloran support address, pre-populated with system info." } };
    for (const auto& link : links)
    {
        auto& b = p.button (link.name);
        EXPECT_EQ (b.getBounds(), juce::Rectangle<int> (juce::roundToInt (link.x * u), 300, 48, 48)) << link.name;
        EXPECT_TRUE (b.isVisible());
        EXPECT_EQ (b.getAlpha(), 0.0f);
        EXPECT_EQ (b.getTooltip(), link.tooltip);
    }
    EXPECT_FALSE (p.button ("EXIT").isVisible());
}

TEST (AboutView, TheTextsOfThePage)
{
    Page p;
    EXPECT_TRUE (p.page.getAboutText().startsWith ("v1.0.0\r\n\r\nVevuvIrorurarizo\r\n\r\n"));
    EXPECT_TRUE (
        p.page.getSystemInfo().startsWith ("Plugin Type: Undefined\r\nHost Name: Unknown\r\n\r\n"
                                           "Operating System: Linux\r\nDevice Description: Linux (Desktop)\r\nCPU: "))
        << p.page.getSystemInfo();
    EXPECT_EQ (p.page.getSupportReport(), "Plugin: Ombrex 1.0.0\r\n" + p.page.getSystemInfo() + "\r\n"
                                          "Your problem, and the steps to recreate it, if possible:\r\n");
}

TEST (AboutView, TheLinksOpenThroughTheOpener)
{
    Page p;
    for (const char* name : { "WEB", "DISCORD", "MAIL" })
        p.page.buttonClicked (&p.button (name));
    ASSERT_EQ (p.opener.opened.size(), 3u);
    EXPECT_EQ (p.opener.opened[0], OMBREX_VENDOR_URL);
    EXPECT_EQ (p.opener.opened[1], OMBREX_COMMUNITY_URL);

    // The mail: the support address, the subject and the whole report, every value encoded.
    const auto mail = p.opener.opened[2];
    const juce::String start = juce::String ("mailto:") + OMBREX_SUPPORT_MAIL
                               + "?subject=Ombrex%20help&body=Plugin%3A%20Ombrex%201.0.0%0D%0A"
                                 "Plugin%20Type%3A%20Undefined%0D%0AHost%20Name%3A%20Unknown%0D%0A%0D%0A"
                                 "Operating%20System%3A%20Linux%0D%0ADevice%20Description%3A%20Linux%20%28Desktop%29%0D%0A"
                                 "CPU%3A%20";
    const juce::String end =
        "%0D%0A%0D%0AYour%20problem%2C%20and%20the%20steps%20to%20recreate%20it%2C%20if%20possible%3A%0D%0A";
    ASSERT_TRUE (mail.startsWith (start)) << mail;
    ASSERT_TRUE (mail.endsWith (end)) << mail;
    const auto cpu = mail.substring (start.length(), mail.length() - end.length());
    EXPECT_FALSE (cpu.containsAnyOf (" ()&?#\r\n")) << cpu;
    EXPECT_EQ (juce::URL::removeEscapeChars (cpu), aboutTexts::cpuName());
}

TEST (AboutView, StartingTheGameSwitchesThePageToTheGameAndExit)
{
    Page p;
    auto& game = p.page.getGame();

    p.clickGame (128.0f, 175.0f); // the CLICK TO START box
    EXPECT_EQ (game.gameState(), 1);
    EXPECT_TRUE (p.fixture.processor->gameAudio.active.load());

    // The page follows on its next tick.
    EXPECT_TRUE (p.button ("WEB").isVisible());
    p.page.timerCallback();
    for (const char* name : { "WEB", "DISCORD", "MAIL" })
        EXPECT_FALSE (p.button (name).isVisible()) << name;
    EXPECT_TRUE (p.button ("EXIT").isVisible());
    EXPECT_EQ (p.button ("EXIT").getBounds(), juce::Rectangle<int> (1104, 12, 72, 30));

    // While a game runs a click on the page leaves it open.
    p.clickPage (1000.0f, 450.0f);
    EXPECT_TRUE (p.isOpen());

    // EXIT: back to the title, and the links come back on the next tick.
    p.page.buttonClicked (&p.button ("EXIT"));
    EXPECT_EQ (game.gameState(), 0);
    EXPECT_FALSE (p.fixture.processor->gameAudio.active.load());
    p.page.timerCallback();
    EXPECT_TRUE (p.button ("WEB").isVisible());
    EXPECT_FALSE (p.button ("EXIT").isVisible());

    // Now the same click closes the page; the object stays with its owner.
    p.clickPage (1000.0f, 450.0f);
    EXPECT_FALSE (p.isOpen());
}

TEST (AboutView, AClickOnTheGameOutsideTheStartBoxClosesThePage)
{
    Page p;
    p.clickGame (128.0f, 150.0f);
    EXPECT_EQ (p.page.getGame().gameState(), 0);
    EXPECT_FALSE (p.isOpen());
}

namespace
{
/** Whether a rectangle of an image holds a pixel of the about texts' grey. */
bool showsGreyText (const juce::Image& image, juce::Rectangle<int> area)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (ombrex::test::showsColour (image.getPixelAt (x, y), paletteMidGrey(), 24))
                return true;
    return false;
}
} // namespace

TEST (AboutView, PaintsTheLinksFaceAndTheGameFace)
{
    Page p;
    const auto links = ombrex::test::snapshotOf (p.page);
    ombrex::test::saveSnapshot (links, "about_view_links");

    // Black behind the texts; the logo in off-white, the texts in grey.
    EXPECT_EQ (links.getPixelAt (1190, 200), juce::Colours::black);
    EXPECT_TRUE (showsGreyText (links, { 750, 103, 360, 30 }));  // the version line
    EXPECT_TRUE (showsGreyText (links, { 750, 434, 360, 120 })); // the system information
    // A link button at rest: grey at alpha 0x40 over black, the icon black in the middle.
    const auto rest = links.getPixelAt (755, 320);
    EXPECT_TRUE (ombrex::test::near (rest, juce::Colours::black.interpolatedWith (paletteMidGrey(), 0x40 / 255.0f), 3))
        << rest.toString();

    // The game's face: black but for the EXIT button and the game.
    p.clickGame (128.0f, 175.0f);
    p.page.timerCallback();
    const auto running = ombrex::test::snapshotOf (p.page);
    ombrex::test::saveSnapshot (running, "about_view_game");
    EXPECT_FALSE (showsGreyText (running, { 750, 103, 340, 30 }));
    EXPECT_EQ (running.getPixelAt (755, 320), juce::Colours::black);
    EXPECT_TRUE (ombrex::test::near (running.getPixelAt (1110, 16),
                                     juce::Colours::black.interpolatedWith (paletteMidGrey(), 0x66 / 255.0f), 3));
}

TEST (AboutView, ALowPageLeavesOutTheSystemInformation)
{
    // 1200 x 480 is exactly 0.4 times as high as wide: not higher, so no block.
    Page low (1200, 480);
    const auto image = ombrex::test::snapshotOf (low.page);
    ombrex::test::saveSnapshot (image, "about_view_low");
    EXPECT_FALSE (showsGreyText (image, { 750, 360, 400, 120 }));
    EXPECT_TRUE (showsGreyText (image, { 750, 103, 360, 30 }));

    Page high (1200, 481);
    EXPECT_TRUE (showsGreyText (ombrex::test::snapshotOf (high.page), { 750, 361, 400, 120 }));
}
