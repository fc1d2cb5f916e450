// The panel behind the controls: fill, grooves and dividers, titles in both languages,
// captions and scales, lamps, logo and title, the preset display and the raised caps of the
// invisible buttons; over the children, the Ono-Sendai panel's weathering and the grip.
#include "editor/OmbrexAudioProcessorEditor.h"

#include "core/processor/OmbrexAudioProcessor.h"
#include "editor/Drawing.h"
#include "editor/look/Palette.h"
#include "editor/PanelTextures.h"
#include "editor/PanelTitle.h"

#include <BinaryData.h>

namespace
{
// Half the upper panel's height, about 16.67 units: the groove between the upper and middle rows.
constexpr float halfStrip = keyboardStripTop * 0.5f;

// The x positions, in units, of the vertical dividers in the upper row.
constexpr std::array<float, 5> upperDividers { 15.0f, 34.5f, 58.4f, 78.6f, 82.9f };
constexpr std::array<float, 2> middleDividers { 36.0f, 64.0f };
constexpr float keyboardDividerX = 85.4f;

// A switch icon: the index passed to drawSwitchIcon, with x as the icon's centre and y as its top,
// in units.
struct PanelIcon
{
    int icon;
    float x, y;
};

// Above the Pulse and Saw Level faders, above and below the VCA Mode switch.
constexpr std::array<PanelIcon, 4> panelIcons { { { 3, 36.7f, 3.475f }, { 4, 40.65f, 3.475f },
                                                  { 5, 80.75f, 6.075f }, { 6, 80.75f, 13.875f } } };

// The logo's box in units; the panel title is drawn below it at titleY, in the same left edge and
// width.
constexpr float logoX = 38.0f, logoY = 17.7f, logoW = 15.5f, logoH = 5.4f;
constexpr float titleY = 23.4f;

// The overlay image's height in units, matching the panel's height of about 46.13 units.
constexpr float overlayHeightUnits = 46.13333f;

// Scales a rectangle in units to pixel floats without rounding, unlike unitBounds.
struct Units
{
    float u;

    juce::Rectangle<float> operator() (float x, float y, float w, float h) const { return { x * u, y * u, w * u, h * u }; }
};

void fill (juce::Graphics& g, juce::Colour colour, juce::Rectangle<float> area)
{
    g.setColour (colour);
    g.fillRect (area);
}

void drawCentred (juce::Graphics& g, const char* text, juce::Rectangle<float> area)
{
    // The text is looked up through editorText::text; the final true lets drawText shorten it with
    // an ellipsis when it does not fit.
    g.drawText (editorText::text (text), area, juce::Justification::centred, true);
}

void drawLeft (juce::Graphics& g, const char* text, juce::Rectangle<float> area)
{
    g.drawText (editorText::text (text), area, juce::Justification::centredLeft, true);
}
} // namespace

//==============================================================================
void OmbrexAudioProcessorEditor::paint (juce::Graphics& g)
{
    // Later fills paint over earlier ones, so the order matters: background, titles, LFO lamp,
    // captions, logo, lamps and display, then the upper caps, the keyboard strip's groove and the
    // lower caps.
    const auto panel = shared->panelColour();
    const auto ink = inkColour (panel);

    paintPanelBackground (g, panel);
    paintSectionTitles (g, panel);

    // The lamp is a 0.9-unit dot centred on (4.1, 1.35), coloured from the value the timer last
    // stored.
    g.setColour (lfoLampColour (lastLfoLampValue));
    g.fillEllipse (Units { layoutUnit } (4.1f - 0.45f, 1.35f - 0.45f, 0.9f, 0.9f));

    paintCaptionsAndScales (g, ink);
    paintLogoAndTitle (g, panel, ink);
    paintLamps (g, ink);
    paintPresetDisplay (g);

    // The buttons themselves are transparent, so their caps are painted here in the panel's cap
    // colour, sunk while the button is down.
    const auto cap = capColour (panel);
    paintCap (g, *aboutButton, cap, aboutButton->isDown());
    paintCap (g, *settingsButton, cap, settingsButton->isDown());
    paintCap (g, *extrasButton, cap, extrasButton->isDown());

    const Units in { layoutUnit };
    // A dark 0.4-unit line centred on the keyboard strip's top, with a faint highlight just below
    // it, and then a divider 11.8 units tall at x 85.4.
    fill (g, juce::Colours::black.withAlpha (0.45f), in (0.0f, keyboardStripTop - 0.2f, 100.0f, 0.4f));
    fill (g, paletteOffWhite().withAlpha (0.25f), in (0.0f, keyboardStripTop + 0.2f, 100.0f, 0.15f));
    fill (g, ink, in (keyboardDividerX - 0.06f, keyboardStripTop + 0.5f, 0.12f, 11.8f));

    paintCap (g, *octUpButton, cap, octUpButton->isDown());
    paintCap (g, *octDownButton, cap, octDownButton->isDown());
    // The LATCH cap also stays sunk while the keyboard is latched.
    paintCap (g, *latchButton, cap, latchButton->isDown() || keyboard->isLatched());
}

void OmbrexAudioProcessorEditor::paintPanelBackground (juce::Graphics& g, int panel) const
{
    const Units in { layoutUnit };
    const auto ink = inkColour (panel);
    const auto highlight = paletteOffWhite().withAlpha (0.25f);

    // The panel fill, then a highlight along the top edge and a groove with a highlight at
    // halfStrip, between the upper and middle rows.
    g.fillAll (panelColour (panel));
    fill (g, highlight, in (0.0f, 0.0f, 100.0f, 0.15f));
    fill (g, juce::Colours::black.withAlpha (0.45f), in (0.0f, halfStrip - 0.2f, 100.0f, 0.4f));
    fill (g, highlight, in (0.0f, halfStrip + 0.2f, 100.0f, 0.15f));

    // Each divider is 0.12 units wide, centred on its x, and runs from 0.4 units down to 0.4 units
    // above the groove.
    for (const auto x : upperDividers)
        fill (g, ink, in (x - 0.06f, 0.4f, 0.12f, halfStrip - 0.8f));

    // A rule under the section titles, from 0.5 to 99.5 units across.
    fill (g, ink, in (0.5f, 2.6f, 99.0f, 0.12f));
}

void OmbrexAudioProcessorEditor::paintSectionTitles (juce::Graphics& g, int panel) const
{
    using namespace editorText;

    const Units in { layoutUnit };
    // The Ono-Sendai panel uses its own title font and its own title text for every section.
    const auto onoSendai = isOnoSendai (panel);
    g.setColour (inkColour (panel));
    g.setFont (shared->fontByRole (onoSendai ? onoSendaiTitleRole : titleRole, 1.7f * layoutUnit));

    for (const auto& title : sectionTitles)
        drawCentred (g, onoSendai ? title.onoSendaiTitle : title.title, in (title.centre - 9.0f, 0.35f, 18.0f, 2.0f));
}

void OmbrexAudioProcessorEditor::paintCaptionsAndScales (juce::Graphics& g, juce::Colour ink) const
{
    using namespace editorText;

    const Units in { layoutUnit };
    g.setColour (ink);
    g.setFont (shared->fontByRole (captionRole, 1.15f * layoutUnit));

    for (const auto& caption : upperCaptions)
        drawCentred (g, caption.text, in (caption.centre - 5.0f, caption.y, 10.0f, 1.5f));

    for (const auto& icon : panelIcons)
        drawSwitchIcon (g, icon.icon, in (icon.x - 0.6f, icon.y, 1.2f, 0.75f), 0.12f * layoutUnit, ink);

    for (const auto x : middleDividers)
        fill (g, ink, in (x - 0.06f, halfStrip + 0.5f, 0.12f, halfStrip - 1.3f));

    g.setColour (ink);
    g.setFont (shared->fontByRole (captionRole, 1.15f * layoutUnit));

    for (const auto& caption : middleCaptions)
        drawCentred (g, caption.text, in (caption.centre - 5.0f, caption.y, 10.0f, 1.5f));

    g.setFont (shared->fontByRole (accidentalRole, 1.3f * layoutUnit));
    // The flat and sharp signs use their own role and a larger size.
    for (const auto& sign : { flatSign, sharpSign })
        drawCentred (g, sign.text, in (sign.x, sign.y, sign.w, sign.h));

    g.setFont (shared->fontByRole (scaleWordRole, 0.95f * layoutUnit));
    for (const auto& word : portamentoScale)
        drawCentred (g, word.text, in (word.x, word.y, word.w, word.h));

    for (const auto& scale : minMaxScales)
    {
        // The minimum and maximum words sit `spread` units to the left and right of the scale's
        // centre, each in a box 3 units wide.
        drawCentred (g, minimumWord, in (scale.centre - scale.spread - 1.5f, scale.y, 3.0f, 1.2f));
        drawCentred (g, maximumWord, in (scale.centre + scale.spread - 1.5f, scale.y, 3.0f, 1.2f));
    }
}

void OmbrexAudioProcessorEditor::paintLogoAndTitle (juce::Graphics& g, int panel, juce::Colour ink)
{
    using namespace editorText;

    const Units in { layoutUnit };

    // The logo is made again only when the ink changes, between the light panel and the others.
    if (ink != logoColour)
        createLogo();

    // A logo that failed to load is skipped, and only the title is drawn.
    if (logo != nullptr)
        logo->drawWithin (g, in (logoX, logoY, logoW, logoH),
                          juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yTop, 1.0f);

    const auto onoSendai = isOnoSendai (panel);
    const auto font = shared->fontByRole (onoSendai ? onoSendaiTitleRole : titleRole, 2.0f * layoutUnit);
    // The title is built as a path from the chosen font and text, placed from the logo's left edge
    // at titleY within the logo's width, and filled in ink.
    const auto title = makePanelTitle (font, text (onoSendai ? onoSendaiPanelTitle : panelTitle), logoX * layoutUnit,
                                       titleY * layoutUnit, logoW * layoutUnit);
    g.setColour (ink);
    g.fillPath (title);
}

void OmbrexAudioProcessorEditor::paintLamps (juce::Graphics& g, juce::Colour ink) const
{
    using namespace editorText;

    const Units in { layoutUnit };
    g.setFont (shared->fontByRole (lampWordRole, 1.2f * layoutUnit));

    // Each lamp is a 0.9-unit dot at y 26.45 with its word drawn left-aligned in ink.
    const auto lamp = [&] (bool lit, float x, const PlacedText& word)
    {
        g.setColour (indicatorLampColour (lit));
        g.fillEllipse (in (x, 26.45f, 0.9f, 0.9f));
        g.setColour (ink);
        drawLeft (g, word.text, in (word.x, word.y, word.w, word.h));
    };

    lamp (midiLampLit, 38.0f, midiLampWord);
    lamp (mtsLampLit, 43.4f, mtsLampWord);
}

void OmbrexAudioProcessorEditor::paintPresetDisplay (juce::Graphics& g) const
{
    using namespace editorText;

    const auto u = layoutUnit;
    const auto& d = presetDisplay;
    const auto dark = paletteDark().withAlpha (0.85f);

    // A dark rounded frame, the khaki face inside it and a top-to-bottom shading that fades from
    // 15 % black to clear.
    g.setColour (paletteDark());
    g.fillRoundedRectangle (d.display, 0.3f * u);

    g.setColour (paletteKhaki());
    g.fillRect (d.inner);
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.15f), d.inner.getTopLeft(), paletteClear(),
                                             d.inner.getBottomLeft(), false));
    g.fillRect (d.inner);

    g.setColour (dark);
    // The name area starts 0.8 units inside the face, is raised by 0.25 units and ends 0.5 units
    // left of the star box. In units that runs from 39.25 to 54.75.
    const juce::Rectangle<float> nameArea (d.inner.getX() + 0.8f * u, d.inner.getY() - 0.25f * u,
                                           d.starBox.getX() - d.inner.getX() - 1.3f * u, d.inner.getHeight());

    // A notice replaces the preset name in a smaller font, on up to two lines; otherwise the name
    // is drawn on one line and shortened with an ellipsis.
    if (presetDisplayNotice.isNotEmpty())
    {
        g.setFont (shared->fontByRole (presetDisplayRole, 1.2f * u));
        g.drawFittedText (presetDisplayNotice, nameArea.toNearestInt(), juce::Justification::centredLeft, 2);
    }
    else
    {
        g.setFont (shared->fontByRole (presetDisplayRole, 2.2f * u));
        g.drawText (processor->currentPresetName, nameArea, juce::Justification::centredLeft, true);
    }

    g.setFont (shared->fontByRole (presetDisplayRole, 0.95f * u));
    g.setColour (dark);
    g.fillRoundedRectangle (d.upKey, 0.25f * u);
    g.fillRoundedRectangle (d.downKey, 0.25f * u);
    g.setColour (paletteKhaki());
    drawCentred (g, upKeyWord, d.upKey);
    drawCentred (g, downKeyWord, d.downKey);

    juce::Path star;
    star.addStar (d.starBox.getCentre(), 5, 0.28f * u, 0.6f * u);
    g.setColour (dark);
    // The star is filled only when the current preset is a favourite; its outline is always drawn.
    if (presetBrowser->isFavorite (presetBrowser->getCurrentPresetFile()))
        g.fillPath (star);
    g.strokePath (star, juce::PathStrokeType (0.12f * u, juce::PathStrokeType::mitered));

    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    // The grain texture is stretched over the face last, so it lies over the name, the keys and
    // the star.
    g.drawImage (grainImage, d.inner, juce::RectanglePlacement::stretchToFit);
}

void OmbrexAudioProcessorEditor::paintCap (juce::Graphics& g, const juce::TextButton& button, juce::Colour colour,
                                           bool pressed) const
{
    // The cap's text comes from the table entry whose ID matches the button's.
    const auto& entry = editorText::panelButtonWithId (button.getComponentID().toRawUTF8());
    drawRaisedButton (g, button.getBounds().toFloat(), editorText::text (entry.cap), layoutUnit,
                      shared->fontByRole (editorText::capRole, 1.05f * layoutUnit), pressed, colour);
}

//==============================================================================
void OmbrexAudioProcessorEditor::paintOverChildren (juce::Graphics& g)
{
    const auto u = layoutUnit;

    // The weathering is drawn over the controls only with the Ono-Sendai panel and only while no
    // full-window view covers the editor.
    if (isOnoSendai (shared->panelColour()) && ! isOverlayViewShowing())
    {
        // The image is at least 1 x 1 pixel and is rendered again only when its size no longer
        // matches the panel's.
        const auto w = std::max (1, (int) (100.0f * u));
        const auto h = std::max (1, (int) (overlayHeightUnits * u));

        if (! onoSendaiOverlay.isValid() || onoSendaiOverlay.getWidth() != w || onoSendaiOverlay.getHeight() != h)
            renderPanelOverlay (w, h);

        g.drawImageAt (onoSendaiOverlay, 0, 0);
    }

    const auto W = (float) getWidth(), H = (float) getHeight();
    const auto dot = 0.5f * u;
    g.setColour (paletteMidGrey().withAlpha (0.5f));
    // The grip is three half-unit dots in an L inside the two-unit resize corner; the corner
    // component itself is transparent.
    g.fillEllipse (W - 1.25f * u, H - 1.25f * u, dot, dot);
    g.fillEllipse (W - 1.25f * u, H - 2.25f * u, dot, dot);
    g.fillEllipse (W - 2.25f * u, H - 1.25f * u, dot, dot);
}

void OmbrexAudioProcessorEditor::renderPanelOverlay (int width, int height)
{
    onoSendaiOverlay = renderPanelOverlayImage (width, height);
}

bool OmbrexAudioProcessorEditor::isOverlayViewShowing() const
{
    // Within the window: a view that closed itself is no longer the editor's child.
    const auto showing = [this] (const juce::Component* c)
    {
        // The views stay held after they close, so a view counts only while it is visible and
        // still a child of this editor.
        return c != nullptr && c->isVisible() && c->getParentComponent() == this;
    };
    return showing (presetBrowser.get()) || showing (aboutView.get()) || showing (settingsView.get())
           || showing (extrasView.get());
}
