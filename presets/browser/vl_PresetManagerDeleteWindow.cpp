/*
 * Shows a confirmation dialog over the browser panel for deleting one library item, with a
 * question, a warning and Do it / Cancel buttons. deleteWindowLayout turns the window size and
 * unit into the dialog box and button bounds. Unit, colours and typeface come from the parent when
 * it is a PresetBrowserPanel, otherwise from local defaults. Do it runs deleteFromLibrary and
 * schedules a rebuild unless it was refused. Success closes the window, and any other outcome
 * shows its message and leaves the window open.
 */
#include "presets/browser/vl_PresetManagerDeleteWindow.h"

#include "editor/look/FontRoles.h"
#include "presets/browser/ClickTarget.h"
#include "presets/library/PresetDeletion.h"
#include "presets/browser/PresetWindowDrawing.h"
#include "presets/library/PresetWindowTexts.h"
#include "presets/browser/UserLanguage.h"

namespace vl
{
// Centres a 30 x 16 unit box, with two 10 x 3 unit buttons 12 units below its top and 1 unit
// apart. Example: 400 x 300 with u = 10 gives the box (50, 70, 300, 160), Cancel at x 95 and Do it
// at x 205, both at y 190.
DeleteWindowLayout deleteWindowLayout (float width, float height, float u)
{
    DeleteWindowLayout layout;
    layout.dialog = { width / 2.0f - 15.0f * u, height / 2.0f - 8.0f * u, 30.0f * u, 16.0f * u };

    const auto y = layout.dialog.getY() + 12.0f * u;
    layout.cancel = juce::Rectangle<float> (width / 2.0f - 10.5f * u, y, 10.0f * u, 3.0f * u).toNearestInt();
    layout.doIt = juce::Rectangle<float> (width / 2.0f + 0.5f * u, y, 10.0f * u, 3.0f * u).toNearestInt();
    return layout;
}
} // namespace vl

vl_PresetManagerDeleteWindow::vl_PresetManagerDeleteWindow (const juce::String& path)
    : targetPath (path)
{
    // Index 0 is Do it and index 1 is Cancel; resized places them by that order.
    for (size_t i = 0; i < confirmButtons.size(); ++i)
    {
        auto& button = confirmButtons[i];
        button = vl::makeClickTarget (i == 0 ? presetWindowText::doIt : presetWindowText::cancel, *this);
        addAndMakeVisible (*button);
    }
}

vl_PresetManagerDeleteWindow::~vl_PresetManagerDeleteWindow() = default;

vl::PresetBrowserPanel* vl_PresetManagerDeleteWindow::panel() const
{
    // Null when the parent is missing or is not a PresetBrowserPanel.
    return dynamic_cast<vl::PresetBrowserPanel*> (getParentComponent());
}

float vl_PresetManagerDeleteWindow::currentUnit() const
{
    const auto* owner = panel();
    // Falls back to the window's own unit member without such a parent.
    return owner != nullptr ? owner->getUnit() : unit;
}

juce::File vl_PresetManagerDeleteWindow::target() const
{
    // A relative path gives a default File instead of one resolved against the working directory.
    return juce::File::isAbsolutePath (targetPath) ? juce::File (targetPath) : juce::File();
}

void vl_PresetManagerDeleteWindow::resized()
{
    const auto layout = vl::deleteWindowLayout ((float) getWidth(), (float) getHeight(), currentUnit());

    dialogBounds = layout.dialog;
    confirmButtons[0]->setBounds (layout.doIt);
    confirmButtons[1]->setBounds (layout.cancel);
}

void vl_PresetManagerDeleteWindow::paint (juce::Graphics& g)
{
    const auto* owner = panel();
    const auto u = currentUnit();
    const auto c = owner != nullptr ? owner->getColours() : vl::BrowserColours();
    const auto typeface = owner != nullptr ? owner->getBoldTypeface() : nullptr;
    const auto d = dialogBounds;

    vl::drawDialogBox (g, getLocalBounds().toFloat(), d, u, c);

    const juce::Rectangle<float> messageRow (d.getX() + 3.0f * u, d.getY() + 3.0f * u, d.getWidth() - 6.0f * u, 3.0f * u);
    g.setFont (fontOf (typeface, 1.15f * u));
    g.setColour (c.text);
    g.drawText (vl::deletionQuestion (target()), messageRow, juce::Justification::centred, true);

    g.setColour (c.highlight);
    g.drawText (TRANS (presetWindowText::areYouSure), messageRow.translated (0.0f, 3.5f * u), juce::Justification::centred,
                true);

    // The problem line appears only after a delete that did not succeed.
    if (problem.isNotEmpty())
    {
        g.setColour (c.text);
        g.drawText (problem, messageRow.translated (0.0f, 6.25f * u).withHeight (2.5f * u), juce::Justification::centred,
                    true);
    }

    // Non-English button labels get a smaller font.
    g.setFont (fontOf (typeface, (vl::isEnglishUserLanguage() ? 1.15f : 1.0f) * u));

    for (const auto& button : confirmButtons)
        vl::drawDialogButton (g, *button, TRANS (button->getComponentID()), u, c.highlight,
                              c.accent.withAlpha ((juce::uint8) 0x40), c);
}

void vl_PresetManagerDeleteWindow::buttonClicked (juce::Button* button)
{
    if (button->getComponentID() == presetWindowText::doIt)
    {
        deleteTarget();
        return;
    }

    // Any button other than Do it closes the window and deletes nothing.
    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);
}

void vl_PresetManagerDeleteWindow::deleteTarget()
{
    auto* owner = panel();

    // Without the panel there is no library to delete from.
    if (owner == nullptr)
        return;

    auto& library = owner->getLibrary();
    // Taken before the delete, so the rebuilt browser can reopen what still exists of it.
    const auto browsePath = owner->getBrowsePath();
    const auto result = vl::deleteFromLibrary (library, target(), browsePath, owner->getFileSystem());

    // The panel owns the library, which drops what waits with it; this window may be gone first.
    if (result.outcome != vl::PresetDeletion::Outcome::refused)
        owner->showWhenRebuilt ([owner, &library, browsePath]
        {
            owner->showRebuiltLibrary (vl::survivingBrowsePath (library.libraryRoot, browsePath));
        });

    if (result.outcome == vl::PresetDeletion::Outcome::deleted)
    {
        // The parent exists here, because panel() found it.
        getParentComponent()->removeChildComponent (this);
        return;
    }

    // Refused or failed deletes keep the window open with the translated reason.
    problem = TRANS (result.message);
    repaint();
}
