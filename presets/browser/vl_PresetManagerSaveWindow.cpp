/*
 * Lays out, paints and runs the Save Preset dialog. vl::saveWindowLayout supplies the geometry
 * that resized applies, and vl::replaceQuestion decides whether a Save must ask first. commitSave
 * takes the typed name through vl::presetFileForTypedName and the replace question, makes any
 * missing folders, saves, and on failure removes those folders again. It reports through tell,
 * which records notice and askedName. askedTarget holds a pending replace question until the same
 * file is saved again or textEditorTextChanged drops it on a new name.
 */
#include "presets/browser/vl_PresetManagerSaveWindow.h"

#include "presets/browser/ClickTarget.h"
#include "presets/library/PresetNames.h"
#include "presets/browser/PresetWindowDrawing.h"
#include "presets/library/PresetWindowTexts.h"
#include "presets/browser/RandomPresetNames.h"
#include "presets/browser/UserLanguage.h"

namespace vl
{
// At W = 900, H = 600, u = 9: dialog (270, 210, 360, 180) and x0 = 288, y = 354. That gives cancel
// (288, 354, 90, 27), commit x = 387, random x = 486 with width 900/7 ≈ 128.6 rounded to 129, and
// the name field (288, 248, 261, 18).
SaveWindowLayout saveWindowLayout (float width, float height, float u)
{
    SaveWindowLayout layout;
    layout.dialog = { width / 2.0f - 20.0f * u, height / 2.0f - 10.0f * u, 40.0f * u, 20.0f * u };

    const auto x0 = width / 2.0f - 18.0f * u;
    const auto y = layout.dialog.getY() + 16.0f * u;
    layout.cancel = juce::Rectangle<float> (x0, y, 10.0f * u, 3.0f * u).toNearestInt();
    layout.commit = juce::Rectangle<float> (x0 + 11.0f * u, y, 10.0f * u, 3.0f * u).toNearestInt();
    layout.random = juce::Rectangle<float> (x0 + 22.0f * u, y, width / 7.0f, 3.0f * u).toNearestInt();
    layout.nameField = juce::Rectangle<float> (x0, layout.dialog.getY() + 4.25f * u, 2.1f * width / 7.0f - u,
                                               2.0f * u).toNearestInt();
    return layout;
}

const char* replaceQuestion (const PresetLibrary& library, const juce::File& target)
{
    // A dangling link still counts as something there, so saving over it asks first.
    if (! target.exists() && ! target.isSymbolicLink())
        return nullptr;

    // Checked before the current-preset test, so re-saving a current factory preset still asks.
    if (target.isAChildOf (library.presetsFolder.getChildFile ("Factory")))
        return presetWindowText::replaceFactory;

    // Re-saving the file that is the current preset goes through at once. Any other existing file
    // asks.
    return target == library.getCurrentPresetFile() ? nullptr : presetWindowText::replaceExisting;
}
} // namespace vl

namespace
{
std::unique_ptr<juce::TextButton> makeButton (const char* id, vl_PresetManagerSaveWindow& window)
{
    auto button = vl::makeClickTarget (id, window);
    window.addAndMakeVisible (*button);
    return button;
}
} // namespace

vl_PresetManagerSaveWindow::vl_PresetManagerSaveWindow (vl::PresetBrowserPanel* panel)
    : unit (panel != nullptr ? panel->getUnit() : 9.0f),
      manager (panel)
{
    cancelButton = makeButton ("CANCEL", *this);
    commitButton = makeButton ("COMMIT", *this);
    randomButton = makeButton ("RAND", *this);

    const auto c = colours();
    nameField = std::make_unique<juce::TextEditor>();
    nameField->setMultiLine (false);
    nameField->setPasswordCharacter (0);
    addAndMakeVisible (*nameField);
    nameField->setWantsKeyboardFocus (true);
    nameField->addListener (this);
    // Provisional only: resized replaces these bounds from vl::saveWindowLayout.
    nameField->setBounds ((int) (56.5f * unit), (int) (8.25f * unit), (int) (34.0f * unit), (int) (2.5f * unit));
    nameField->setColour (juce::TextEditor::backgroundColourId, c.text.withAlpha ((juce::uint8) 0x1a));
    nameField->setColour (juce::TextEditor::outlineColourId, c.text.withAlpha ((juce::uint8) 0x4c));
    nameField->setColour (juce::TextEditor::textColourId, c.text);
    nameField->setColour (juce::TextEditor::highlightColourId, c.accent);
    nameField->setColour (juce::TextEditor::highlightedTextColourId, c.text);
    nameField->setFont (juce::Font (2.0f * unit));
    // Sends a change notification, but textEditorTextChanged returns early because no notice
    // exists yet.
    nameField->setText (panel != nullptr ? panel->getLibrary().processor.currentPresetName : juce::String(), true);
    nameField->applyColourToAllText (c.text);

    // All of it, so that typing replaces the whole name.
    nameField->setHighlightedRegion ({ 0, nameField->getTotalNumChars() });
}

vl_PresetManagerSaveWindow::~vl_PresetManagerSaveWindow()
{
    nameField->removeListener (this);
}

float vl_PresetManagerSaveWindow::currentUnit() const
{
    // Read live from the panel on every layout and paint, so a panel whose unit changed is
    // followed. The stored unit is used only without a panel.
    return manager != nullptr ? manager->getUnit() : unit;
}

vl::BrowserColours vl_PresetManagerSaveWindow::colours() const
{
    return manager != nullptr ? manager->getColours() : vl::BrowserColours();
}

void vl_PresetManagerSaveWindow::resized()
{
    const auto u = currentUnit();
    const auto layout = vl::saveWindowLayout ((float) getWidth(), (float) getHeight(), u);

    dialogBounds = layout.dialog;
    cancelButton->setBounds (layout.cancel);
    commitButton->setBounds (layout.commit);
    randomButton->setBounds (layout.random);
    nameField->setBounds (layout.nameField);
    // Already typed text is re-fonted too: at u = 9 it becomes 12.6 pixels high.
    nameField->applyFontToAllText (juce::Font (1.4f * u));
}

void vl_PresetManagerSaveWindow::parentHierarchyChanged()
{
    // Only once shown, because focus cannot go to a component that is not on screen. The Random
    // Name button re-grabs focus under the same test.
    if (isShowing())
        nameField->grabKeyboardFocus();
}

void vl_PresetManagerSaveWindow::paint (juce::Graphics& g)
{
    namespace text = presetWindowText;

    const auto u = currentUnit();
    const auto c = colours();
    const auto d = dialogBounds;

    vl::drawDialogBox (g, getLocalBounds().toFloat(), d, u, c);
    const auto textHeight = (vl::isEnglishUserLanguage() ? 1.4f : 1.2f) * u;
    g.setFont (juce::Font (textHeight));

    const juce::Rectangle<float> titleRow (d.getX() + 2.0f * u, d.getY(), d.getWidth() - 4.0f * u, 3.0f * u);
    g.setColour (c.text);
    g.drawText (TRANS (text::savingToFolder) + "  '"
                    + juce::File::createFileWithoutCheckingPath (folderPath).getFileName() + "'",
                titleRow, juce::Justification::centredLeft, true);

    g.setColour (c.dimText);
    g.drawText (TRANS (text::presetName) + ":", titleRow.translated (0.0f, 1.5f * u), juce::Justification::centredLeft,
                true);

    const juce::Rectangle<float> hintArea (d.getX() + 2.0f * u, d.getY() + 6.5f * u, d.getWidth() - 4.0f * u, 6.0f * u);
    // The hint may wrap to five lines in its 6u-high band.
    g.drawFittedText (TRANS (text::folderHint), hintArea.toNearestInt(), juce::Justification::centredLeft, 5);

    if (notice.isNotEmpty())
    {
        const juce::Rectangle<float> noticeArea (d.getX() + 2.0f * u, d.getY() + 12.5f * u, d.getWidth() - 4.0f * u,
                                                 3.5f * u);
        g.setColour (c.highlight);
        // Drawn smaller, then the font is restored so the buttons' labels keep the full text
        // height.
        g.setFont (juce::Font (0.86f * textHeight));
        g.drawFittedText (notice, noticeArea.toNearestInt(), juce::Justification::centredLeft, 2, 1.0f);
        g.setFont (juce::Font (textHeight));
    }

    const auto rest = [] (juce::Colour colour, int alpha) { return colour.withAlpha ((juce::uint8) alpha); };
    vl::drawDialogButton (g, *cancelButton, TRANS (text::cancel), u, c.accent, rest (c.accent, 0x40), c);
    vl::drawDialogButton (g, *commitButton, TRANS (isAskingToReplace() ? text::replace : text::save), u, c.accent,
                          rest (c.accent, 0x40), c);
    vl::drawDialogButton (g, *randomButton, TRANS (text::randomName), u, c.highlight, rest (c.highlight, 0x80), c);
}

void vl_PresetManagerSaveWindow::buttonClicked (juce::Button* button)
{
    const auto id = button->getComponentID();

    if (id == "CANCEL")
        cancel();
    else if (id == "COMMIT")
        commitSave();
    else if (id == "RAND")
    {
        // The notification reaches textEditorTextChanged, which drops any pending question or
        // refusal unless the random name equals the name it was told about.
        nameField->setText (vl::makeRandomPresetName(), true);
        nameField->repaint();

        // Typing and Return go on in the field.
        if (isShowing())
            nameField->grabKeyboardFocus();
    }
}

void vl_PresetManagerSaveWindow::textEditorReturnKeyPressed (juce::TextEditor&)
{
    commitSave();
}

void vl_PresetManagerSaveWindow::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    // The field keeps Escape from the browser, which would cancel only this window too.
    if (auto* panel = getParentComponent())
        panel->removeChildComponent (this);
}

void vl_PresetManagerSaveWindow::textEditorTextChanged (juce::TextEditor& field)
{
    // Edits that come back to the exact text that was told about keep the notice and the pending
    // replace question.
    if (notice.isEmpty() || field.getText() == askedName)
        return;

    // Clearing askedTarget means the next Save of an existing file asks again.
    askedTarget = juce::File();
    askedName.clear();
    notice.clear();
    repaint();
}

void vl_PresetManagerSaveWindow::cancel()
{
    // Taken before this window leaves its parent: afterwards its top-level component would be the
    // window itself.
    auto* top = getTopLevelComponent();

    // At once, keeping the sound as it is now (unlike Escape).
    if (manager != nullptr)
        manager->hideBrowserAtOnce();

    if (auto* panel = getParentComponent())
        panel->removeChildComponent (this);

    top->repaint();
}

void vl_PresetManagerSaveWindow::tell (const juce::String& untranslated)
{
    notice = TRANS (untranslated);
    // Remembers the field's text so that textEditorTextChanged can tell a new name from the one
    // told about.
    askedName = nameField->getText();
    repaint();
}

void vl_PresetManagerSaveWindow::commitSave()
{
    if (manager == nullptr)
        return;

    auto& library = manager->getLibrary();
    // A relative or empty folderPath is passed on as an empty File instead of being turned into a
    // file.
    const auto folder = juce::File::isAbsolutePath (folderPath) ? juce::File (folderPath) : juce::File();
    const auto typed = vl::presetFileForTypedName (library.presetsFolder, folder, nameField->getText());

    if (typed.file == juce::File())
    {
        // A refused name also drops a pending question, so the button reads Save again.
        askedTarget = juce::File();
        tell (typed.refusal);
        return;
    }

    // The first Save of an existing file asks and sets askedTarget, and its label turns to
    // Replace. A second Save resolving to the same file passes. For example, typing "Pad" over an
    // existing Pad asks, and pressing Save again replaces it.
    if (const auto* question = vl::replaceQuestion (library, typed.file); question != nullptr && typed.file != askedTarget)
    {
        askedTarget = typed.file;
        tell (question);
        return;
    }

    // Cleared before saving, so a failure message is not shown under a Replace label.
    askedTarget = juce::File();
    auto& fileSystem = manager->getFileSystem();
    // Remembers exactly the folders made here, so a failed save removes those and none that
    // existed before.
    const auto madeFolders = fileSystem.makeMissingFolders (typed.file.getParentDirectory());

    if (! manager->savePresetToFile (typed.file))
    {
        fileSystem.removeMadeFolders (madeFolders);
        tell (presetWindowText::saveFailed);
        return;
    }

    // The panel owns the library, which drops what waits with it; this window goes at once.
    manager->showWhenRebuilt ([panel = manager]
    {
        panel->showRebuiltLibrary ({});
        panel->revealCurrentPreset();
    });

    if (auto* panel = getParentComponent())
    {
        panel->repaint();
        panel->removeChildComponent (this);
    }

    // Fades out only after the window is gone and the reveal has been queued.
    manager->fadeOut();
}
