// The browser's panel: layout, painting and keys.
#include "editor/look/FontRoles.h"
#include "presets/browser/UserLanguage.h"
#include "presets/browser/vl_PresetManager.h"
#include "presets/library/PresetWindowTexts.h"

// Asks vl::layoutBrowser for every rectangle, passing whether the download button is offered so
// that its place is only laid out when paint will draw it. The unit is copied out so that paint
// and the columns use the same value.
void vl_PresetManager::resized()
{
    layout = vl::layoutBrowser (getWidth(), getHeight(), vl_PresetManagerDownload::isOffered (*processor));
    unit = layout.unit;

    // Only the first vl::maxBrowserColumns open columns are placed, which keeps the index into
    // layout.columns in range when more columns exist.
    for (int k = 0; k < std::min (columns.size(), vl::maxBrowserColumns); ++k)
    {
        auto* column = columns[k];
        column->unit = unit;
        column->setBounds (layout.columns[(size_t) k]);
        column->resized();   // the unit may have changed without the size
    }

    // Button ids double as indexes into layout.buttons, the same ids paint uses to find each
    // button's bounds.
    for (int id = 0; id < (int) buttons.size(); ++id)
        buttons[(size_t) id]->setBounds (layout.buttons[(size_t) id]);

    // A save or delete window covers the whole panel, so its dialog box, centred by its own
    // layout, sits over the middle of the browser.
    if (auto* window = openWindow())
        window->setBounds (getLocalBounds());
}

void vl_PresetManager::paint (juce::Graphics& g)
{
    // Paints in order: background, the strip's edge, the column borders, the buttons, the notice,
    // then the reading text on top.
    const auto u = unit;
    const auto H = (float) getHeight();

    g.setColour (backgroundColour.brighter (0.1f));
    g.fillRect (getLocalBounds().toFloat());

    g.setColour (dimTextColour.withAlpha (0.25f));
    g.drawLine (layout.stripEdge, 0.0f, layout.stripEdge, H, 0.1f * u);

    // The borders between the four column places, open or not.
    g.setColour (dimTextColour.withAlpha (0.08f));

    // Starting at k = 1 draws only the borders between places: with four places, three lines at
    // stripEdge + columnWidth, + 2 columnWidth and + 3 columnWidth.
    for (int k = 1; k < vl::maxBrowserColumns; ++k)
    {
        const auto x = layout.stripEdge + (float) k * layout.columnWidth;
        g.drawLine (x, 0.0f, x, H, 1.0f);
    }

    // English labels get 1.25u and other languages 1u, so at u = 9 the text is 11.25 or 9 pixels
    // high.
    const auto labelHeight = (vl::isEnglishUserLanguage() ? 1.25f : 1.0f) * u;
    const auto font = fontOf (boldTypeface, labelHeight);
    const auto downloadOffered = vl_PresetManagerDownload::isOffered (*processor);

    for (const auto id : vl::browserButtonPaintOrder)
    {
        // Skipped under the same test resized uses, so a button that is not offered is never
        // drawn.
        if (id == vl::downloadButtonId && ! downloadOffered)
            continue;

        const auto& entry = vl::browserButtons[(size_t) id];
        const auto area = buttons[(size_t) id]->getBounds().toFloat();
        const auto pressed = isButtonDown (id);

        g.setColour (pressed ? (entry.highlightWhenPressed ? highlightColour : accentColour) : panelColour);
        g.fillRoundedRectangle (area, 1.25f * u);

        // Icon buttons draw no label. Id 0 takes the copy icon and any other icon button the paste
        // icon.
        if (entry.icon)
        {
            const auto& icon = id == 0 ? copyIcon : pasteIcon;
            icon->drawWithin (g, area.reduced (0.5f * u), juce::RectanglePlacement::centred, 1.0f);
            continue;
        }

        g.setColour (pressed ? textColour : dimTextColour);
        g.setFont (font);
        g.drawText (juce::translate (buttons[(size_t) id]->getName()), area, juce::Justification::centred, true);
    }

    if (notice.isNotEmpty())
    {
        g.setColour (textColour);
        g.setFont (font);
        g.drawFittedText (notice, vl::roundedBounds (vl::browserNoticeArea (u)), juce::Justification::centredTop, 4);
    }

    // Until a large library's first build is in, there are no columns, and no partial tree.
    if (library.isReadingFirst())
    {
        g.setColour (dimTextColour);
        g.setFont (font);
        g.drawFittedText (TRANS (presetWindowText::readingLibrary), layout.columns[0].reduced (juce::roundToInt (u)),
                          juce::Justification::centred, 3);
    }
}

void vl_PresetManager::focusGained (FocusChangeType) { passFocusToTheSaveWindow(); }

void vl_PresetManager::focusOfChildComponentChanged (FocusChangeType) { passFocusToTheSaveWindow(); }

void vl_PresetManager::passFocusToTheSaveWindow()
{
    // Only when the save window is the open one and focus lies somewhere in this panel but not in
    // that window. Both focus callbacks end here, so a click elsewhere in the browser returns the
    // keyboard to the name field.
    if (saveWindow != nullptr && openWindow() == saveWindow.get() && hasKeyboardFocus (true)
        && ! saveWindow->hasKeyboardFocus (true))
        saveWindow->nameField->grabKeyboardFocus();
}

bool vl_PresetManager::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    // Any modifier leaves the key unhandled, so shortcuts such as Shift+Return reach other
    // listeners.
    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;

    if (key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        // With a save or delete window open, Escape cancels that window only.
        if (auto* window = openWindow())
        {
            removeChildComponent (window);
            return true;
        }

        // Escape with no window open restores the snapshot before hiding. Return, below, hides
        // without restoring and so keeps the sound as it is.
        restoreSnapshot();
        showBrowser (false);
        return true;
    }

    if (key.getKeyCode() == juce::KeyPress::returnKey)
    {
        showBrowser (false);
        return true;
    }

    return false;
}
