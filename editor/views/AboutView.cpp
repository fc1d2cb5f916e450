/*
 * Shows the About page over the editor. The constructor builds the page texts once, loads the logo
 * outline and icons from embedded data, and sets up the link buttons as invisible hit areas that
 * paint draws itself. The timer runs only while the page is showing; it polls the game's running
 * state and swaps the link buttons for EXIT, then lays out and repaints the page again. resized
 * stores shared.layoutUnit in unit, so paint and drawLinkButton draw at the same scale, and
 * buttonClicked picks an action by the name each button was given.
 */
#include "editor/views/AboutView.h"

#include "BinaryData.h"
#include "core/processor/OmbrexAudioProcessor.h"
#include "editor/look/EditorTexts.h"
#include "editor/look/Palette.h"
#include "editor/SharedInterface.h"
#include "editor/views/AboutTexts.h"

#include <algorithm>

namespace
{
// The polling period: EXIT appears, or the links come back, at most about 100 ms after the game
// changes state.
constexpr int tickMs = 100;
constexpr int maximumLines = 50;

std::unique_ptr<juce::Drawable> drawableFrom (const char* data, int size)
{
    return juce::Drawable::createFromImageData (data, static_cast<size_t> (size));
}

// Truncates toward zero, unlike the roundToInt used for the link buttons. With u = 9.3, 59 units
// gives 548 here, where roundToInt would give 549.
int truncated (float value) { return static_cast<int> (value); }
} // namespace

AboutView::AboutView (SharedInterface& sharedToUse, LinkOpener& linksToUse)
    : shared (sharedToUse), links (linksToUse), game (sharedToUse)
{
    setOpaque (true); // it paints the whole page black over the editor
    addAndMakeVisible (game);

    aboutText = aboutTexts::aboutText();
    // The facts are read once, here. The support report built from them on the next line carries
    // the same text.
    systemInfo = aboutTexts::systemInfo (aboutTexts::currentSystem (*shared.processor));
    supportReport = aboutTexts::supportMailBody (systemInfo);

    // When the logo data gives no drawable, logoOutline stays empty and paint skips the logo.
    if (auto logo = drawableFrom (BinaryData::logo_ombrex_svg, BinaryData::logo_ombrex_svgSize))
        logoOutline = logo->getOutlineAsPath();

    discordIcon = drawableFrom (BinaryData::icon_community_svg, BinaryData::icon_community_svgSize);
    mailIcon = drawableFrom (BinaryData::icon_mail_svg, BinaryData::icon_mail_svgSize);
    webIcon = drawableFrom (BinaryData::icon_web_svg, BinaryData::icon_web_svgSize);

    namespace text = editorText::about;
    // Binds each link button to its name, which buttonClicked dispatches on, and to its tooltip.
    const struct
    {
        juce::TextButton& button;
        const char* name;
        const char* tooltip;
    } linkButtons[] { { webButton, "WEB", text::webTip }, { discordButton, "DISCORD", text::communityTip },
                      { mailButton, "MAIL", text::mailTip } };
    for (const auto& link : linkButtons)
    {
        link.button.setName (link.name);
        // At alpha 0 the button draws nothing but still takes clicks, and drawLinkButton paints
        // its face and icon.
        link.button.setAlpha (0.0f);
        link.button.setTooltip (link.tooltip);
        link.button.addListener (this);
        addAndMakeVisible (link.button);
    }

    exitButton.setName ("EXIT");
    exitButton.setAlpha (0.0f);
    exitButton.addListener (this);
    // addChildComponent leaves EXIT hidden until the timer sees a running game.
    addChildComponent (exitButton);
}

// Stopping here keeps the timer from calling back while the view's members are being destroyed.
AboutView::~AboutView() { stopTimer(); }

void AboutView::mouseDown (const juce::MouseEvent&)
{
    // A click that reaches the page itself during a game must not close it.
    if (game.rules().isRunning())
        return;
    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);
}

void AboutView::parentHierarchyChanged()
{
    // The timer runs only while the page is on screen, so a hidden page does no polling.
    if (isShowing())
        startTimer (tickMs);
    else
        stopTimer();
}

void AboutView::timerCallback()
{
    const bool running = game.rules().isRunning();
    // Layout and repaint happen only when the running state changes, not on every tick.
    if (running == gameActive)
        return;

    gameActive = running;
    webButton.setVisible (! running);
    discordButton.setVisible (! running);
    mailButton.setVisible (! running);
    exitButton.setVisible (running);
    // resized is needed because exitButton gets its bounds only while gameActive is true.
    resized();
    repaint();
}

void AboutView::buttonClicked (juce::Button* button)
{
    const auto name = button->getName();
    if (name == "WEB")
        links.open (OMBREX_VENDOR_URL);
    else if (name == "DISCORD")
        links.open (OMBREX_COMMUNITY_URL);
    else if (name == "MAIL")
        links.open (mailtoLink (OMBREX_SUPPORT_MAIL, aboutTexts::supportMailSubject(), supportReport));
    else if (name == "EXIT")
        game.returnToTitle();
}

void AboutView::resized()
{
    const float u = unit = shared.layoutUnit;
    // The game takes the left 59 units at the full height of the page.
    game.setBounds (0, 0, truncated (59.0f * u), getHeight());

    // For example, with u = 9 EXIT sits at (828, 9) and is 54 by 22 pixels.
    if (gameActive)
        exitButton.setBounds (truncated (92.0f * u), truncated (u), truncated (6.0f * u), truncated (2.5f * u));

    // With u = 10 each face is 40 pixels square at y = 250, at x = 625, 675 and 725: a five-unit
    // pitch leaves one unit between buttons.
    const int side = juce::roundToInt (4.0f * u), y = juce::roundToInt (25.0f * u);
    discordButton.setBounds (juce::roundToInt (62.5f * u), y, side, side);
    webButton.setBounds (juce::roundToInt (67.5f * u), y, side, side);
    mailButton.setBounds (juce::roundToInt (72.5f * u), y, side, side);
}

void AboutView::paint (juce::Graphics& g)
{
    const float u = unit;
    g.fillAll (juce::Colours::black);

    // While a game runs, paint draws only the black background and the EXIT cap; the early return
    // skips the logo, texts and link faces.
    if (gameActive)
    {
        const auto area = exitButton.getBounds().toFloat();
        // Hovering raises the cap's alpha from 0x66 to 0x99.
        g.setColour (paletteMidGrey().withAlpha ((juce::uint8) (exitButton.isOver() ? 0x99 : 0x66)));
        g.fillRoundedRectangle (area, 0.3f * u);
        g.setColour (paletteOffWhite());
        g.setFont (shared.fontByRole (editorText::about::buttonRole, 1.0f * u));
        g.drawText (editorText::about::exit, area, juce::Justification::centred, false);
        return;
    }

    if (! logoOutline.isEmpty())
    {
        // The copy keeps the stored outline unscaled, so each paint scales it afresh to the
        // current unit.
        auto logo = logoOutline;
        const juce::Rectangle<float> area (60.75f * u, 3.0f * u, 15.0f * u, 4.0f * u);
        // The logo keeps its proportions and is centred in a 15 by 4 unit box.
        logo.applyTransform (logo.getTransformToScaleToFit (area, true, juce::Justification::centred));
        g.setColour (paletteOffWhite());
        g.fillPath (logo);
    }

    const auto textArea = [u] (float x, float y, float w, float h)
    {
        return juce::Rectangle<int> (juce::roundToInt (x * u), juce::roundToInt (y * u), juce::roundToInt (w * u),
                                     juce::roundToInt (h * u));
    };
    g.setColour (paletteMidGrey());
    g.setFont (shared.fontByRole (editorText::about::textRole, 1.25f * u));
    g.drawFittedText (aboutText, textArea (62.5f, 8.6f, 30.0f, 30.0f), juce::Justification::topLeft, maximumLines, 0.0f);

    // System information shows only when the height is more than 0.4 times the width. For example,
    // 1000 by 400 hides it and 1000 by 401 shows it.
    if (float (getHeight()) > 0.4f * float (getWidth()))
    {
        // The page's bottom edge in units; the text box fills the last 10 units above it.
        const float bottom = float (getBottom()) / u;
        g.drawFittedText (systemInfo, textArea (62.5f, bottom - 10.0f, 30.0f, 10.0f), juce::Justification::topLeft,
                          maximumLines, 0.0f);
    }

    drawLinkButton (g, webButton, webIcon.get());
    drawLinkButton (g, discordButton, discordIcon.get());
    drawLinkButton (g, mailButton, mailIcon.get());
}

void AboutView::drawLinkButton (juce::Graphics& g, const juce::Button& button, const juce::Drawable* icon) const
{
    const float u = unit;
    const auto area = button.getBounds().toFloat();
    // A pressed face is orange, a hovered one mid-grey at 0xbf alpha, and an idle one mid-grey at
    // 0x40.
    const auto colour = button.isDown()   ? paletteOrange()
                        : button.isOver() ? paletteMidGrey().withAlpha ((juce::uint8) 0xbf)
                                          : paletteMidGrey().withAlpha ((juce::uint8) 0x40);
    g.setColour (colour);
    g.fillRoundedRectangle (area, 0.5f * u);

    if (icon != nullptr)
    {
        // The icon sits inside a one-unit margin, clamped at zero for faces under two units. With
        // u = 10 a 40-pixel face gives a 20-pixel icon box.
        const auto inner = juce::Rectangle<float> (area.getX() + u, area.getY() + u,
                                                   std::max (0.0f, area.getWidth() - 2 * u),
                                                   std::max (0.0f, area.getHeight() - 2 * u));
        icon->drawWithin (g, inner, juce::RectanglePlacement::centred, 1.0f);
    }
}
