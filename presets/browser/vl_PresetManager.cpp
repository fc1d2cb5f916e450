#include "presets/browser/vl_PresetManager.h"

#include "editor/look/EditorTexts.h"
#include "editor/look/FontCoverage.h"
#include "editor/look/FontRoles.h"
#include "presets/browser/BrowserIcons.h"
#include "presets/browser/ClickTarget.h"
#include "presets/library/PresetWindowTexts.h"

namespace
{
juce::Typeface::Ptr embeddedTypeface (FontRole role)
{
    const auto& font = embeddedFontFor (role);
    return juce::Typeface::createSystemTypefaceFor (font.data, font.size);
}

juce::File fileFromPath (const juce::String& path)
{
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}
} // namespace

vl_PresetManager::vl_PresetManager (vl_AudioProcessor& processorToUse, const juce::File& folder)
    : vl_PresetManager (processorToUse, folder, std::make_unique<vl::NativePresetFileChooser>(),
                        std::make_unique<vl::SystemPresetClipboard>())
{
}

vl_PresetManager::vl_PresetManager (vl_AudioProcessor& processorToUse, const juce::File& folder,
                                    std::unique_ptr<vl::PresetFileChooser> chooser,
                                    std::unique_ptr<vl::PresetClipboard> clipboard)
    : processor (&processorToUse),
      presetsFolder (folder),
      library (processorToUse, folder),
      operations (library, std::move (chooser), std::move (clipboard)),
      fadeTween (fadeMs, vl::easeInOut(), [this] (float progress) { stepFade (progress); })
{
    setWantsKeyboardFocus (true);

    // The editor hands over its own typefaces at once; these serve until then.
    regularTypeface = embeddedTypeface (fontRegular);
    boldTypeface = embeddedTypeface (fontSemibold);
    copyIcon = vl::makeBrowserIcon (vl::BrowserIcon::copy);
    pasteIcon = vl::makeBrowserIcon (vl::BrowserIcon::paste);

    for (int id = 0; id < (int) buttons.size(); ++id)
    {
        auto& button = buttons[(size_t) id];
        button = vl::makeClickTarget (juce::String (id), *this);   // the panel paints its face
        addAndMakeVisible (*button);
        button->setName (editorText::browser::buttonLabels[(size_t) id]);

        if (id < (int) editorText::browser::buttonTooltips.size())
            button->setTooltip (juce::translate (editorText::browser::buttonTooltips[(size_t) id]));
    }

    addMouseListener (&pointerWatch, true);
    operations.onImportStarted = [this] { tell (presetWindowText::importing); };

    // A large library is read in the background: the browser says so until it is in, and
    // shows the current preset if it is open by then.
    library.updateFromDisk (false);
    showWhenRebuilt ([this]
    {
        const auto wasReading = columns.isEmpty();
        showRebuiltLibrary();

        if (wasReading && isVisible())
            revealCurrentPreset();

        repaint();
    });
}

vl_PresetManager::~vl_PresetManager()
{
    removeMouseListener (&pointerWatch);
    download.reset();
    downloadPanel.reset();
    saveWindow.reset();
    deleteWindow.reset();

    const juce::ScopedLock lock (columnLock);
    columns.clear();
}

//==============================================================================
void vl_PresetManager::setTypefaces (juce::Typeface::Ptr regular, juce::Typeface::Ptr bold)
{
    regularTypeface = std::move (regular);
    boldTypeface = std::move (bold);
    repaint();
}

juce::Font vl_PresetManager::rowNameFont (const juce::String& name, bool selected, float height)
{
    // The editor hands over the typefaces of these two roles.
    if (embeddedFontHasGlyphsFor (selected ? fontSemibold : fontRegular, name))
        return fontOf (selected ? boldTypeface : regularTypeface, height);

    if (nameFallbackTypeface == nullptr)
        nameFallbackTypeface = embeddedTypeface (editorText::presetDisplayRole);

    return fontOf (nameFallbackTypeface, height);
}

juce::File vl_PresetManager::getCurrentPresetFile() const { return library.getCurrentPresetFile(); }

bool vl_PresetManager::toggleFavorite (const juce::File& presetFile)
{
    const auto toggled = library.favorites.toggleFavorite (presetFile);

    if (! toggled)
        tell (presetWindowText::favoriteFailed);

    // The row's star shows it now, before a large library's rebuild is in.
    repaint();
    return toggled;
}

bool vl_PresetManager::isFavorite (const juce::File& presetFile) const { return library.favorites.isFavorite (presetFile); }

//==============================================================================
void vl_PresetManager::showBrowser (bool show)
{
    if (! show)
        removeWindows();

    fadeFrom = getAlpha();
    fadeTarget = show ? 1.0f : 0.0f;

    if (show)
        setVisible (true);

    fadeTween.start();

    if (! show)
        return;

    tell ({});

    // Only the favourites node can change below: the preset to return to is the same one.
    stateSnapshot = operations.getStateXmlText();
    savedPresetName = processor->currentPresetName;
    savedProgram = processor->currentProgram;
    savedPresetFile = getCurrentPresetFile();

    // Another instance may have starred or unstarred since: the file is the reference.
    const auto shownFavorites = library.favorites.favorites;
    library.favorites.loadFavorites();

    if (library.favorites.favorites == shownFavorites)
    {
        revealCurrentPreset();
        return;
    }

    const auto browsePath = getBrowsePath();
    library.updateFromDisk (false);
    showWhenRebuilt ([this, browsePath]
    {
        showRebuiltLibrary (browsePath);
        revealCurrentPreset();
    });
}

void vl_PresetManager::stepFade (float progress)
{
    setAlpha (fadeFrom + (fadeTarget - fadeFrom) * progress);

    if (progress < 1.0f)
        return;

    if (fadeTarget <= 0.0f)
        setVisible (false);
    // The editor's click brought the browser to the front with the focus, which a host's
    // window that takes the focus only after that click has lost again; the keys (Escape,
    // Return) need it. Focus already inside, on a column, stays where it is.
    else if (isShowing() && ! hasKeyboardFocus (true))
        grabKeyboardFocus();
}

void vl_PresetManager::hideBrowserAtOnce()
{
    removeWindows();
    fadeTween.stop();
    fadeTarget = 0.0f;
    setVisible (false);
}

void vl_PresetManager::restoreSnapshot()
{
    if (stateSnapshot.isEmpty())
        return;

    operations.restoreStateFromXmlText (stateSnapshot);
    processor->currentPresetName = savedPresetName;

    if (savedPresetFile != juce::File())
        library.makeCurrent (savedPresetFile);
    else
        processor->currentProgram = savedProgram;

    if (auto* top = getTopLevelComponent())
        top->repaint();
}

void vl_PresetManager::stepPreset (bool forward)
{
    // A preset just saved or moved is current before the list shown holds it, and a large
    // library's first build has no list yet: the step starts from it once the rebuild is in.
    const auto currentFile = getCurrentPresetFile();
    const auto notListed = currentFile != juce::File() && library.presetFiles[processor->currentProgram] != currentFile;

    if (library.isRebuilding() && (library.isReadingFirst() || notListed))
    {
        library.whenRebuilt ([this, forward] { stepPreset (forward); });
        return;
    }

    const auto count = library.presetFiles.size();

    if (count == 0)
        return;

    // From outside the list (a host may point past it) the step lands on its first or last file.
    const auto current = processor->currentProgram;
    const auto next = forward ? (current < 0 || current >= count - 1 ? 0 : current + 1)
                              : (current <= 0 || current >= count ? count - 1 : current - 1);

    const auto file = library.presetFiles[next];
    operations.applyPresetFile (file);
    library.makeCurrent (file, next);
    processor->notifyPresetChanged();
}

//==============================================================================
int vl_PresetManager::getNumColumns() const
{
    const juce::ScopedLock lock (columnLock);
    return columns.size();
}

vl_PresetManagerColumn* vl_PresetManager::getColumn (int columnIndex) const
{
    const juce::ScopedLock lock (columnLock);
    return columns[columnIndex];
}

void vl_PresetManager::addColumn (const juce::ValueTree& node)
{
    vl_PresetManagerColumn* column = nullptr;
    {
        const juce::ScopedLock lock (columnLock);
        column = columns.add (new vl_PresetManagerColumn (this, node, columns.size()));
    }

    // Behind everything else, so an open window or the download panel stays in front.
    addAndMakeVisible (column, 0);
}

void vl_PresetManager::removeColumnsAfter (int columnIndex)
{
    const juce::ScopedLock lock (columnLock);
    columns.removeRange (columnIndex + 1, columns.size());
}

void vl_PresetManager::rebuildLibrary (const juce::StringArray& reopen)
{
    library.updateFromDisk (false);
    showWhenRebuilt ([this, reopen] { showRebuiltLibrary (reopen); });
}

void vl_PresetManager::showRebuiltLibrary (const juce::StringArray& browsePath)
{
    // The keys go on to the column that had them, not to a column gone.
    auto focused = -1;

    for (int k = 0; k < getNumColumns(); ++k)
        if (getColumn (k)->hasKeyboardFocus (true))
            focused = k;

    {
        const juce::ScopedLock lock (columnLock);
        columns.clear();
    }

    addColumn (library.libraryRoot);
    resized();
    restoreBrowsePath (browsePath);

    // The folders reopened leave a selection the new columns show, or none at all.
    followColumnSelection();

    if (focused >= 0 && isShowing())
        focusColumn (std::min (focused, getNumColumns() - 1));
}

void vl_PresetManager::showWhenRebuilt (std::function<void()> show)
{
    library.whenRebuilt ([this, show = std::move (show)]
    {
        showsWaiting.push_back (show);

        if (! isPointerBusy())
            runShowsWaiting();
    });
}

bool vl_PresetManager::isPointerBusy() const
{
    // A row dragged holds its button down on the row it started from; the drop's image that
    // lingers after the release does not count.
    for (const auto& source : juce::Desktop::getInstance().getMouseSources())
        if (source.isDragging())
            if (auto* under = source.getComponentUnderMouse(); under == this || isParentOf (under))
                return true;

    return false;
}

void vl_PresetManager::pointerReleased()
{
    if (showsWaiting.empty())
        return;

    // After the release's own work (a star toggled, a row chosen, a drop) on the columns it met.
    juce::Component::SafePointer<vl_PresetManager> safe (this);
    juce::MessageManager::callAsync ([safe]
    {
        if (auto* browser = safe.getComponent(); browser != nullptr && ! browser->isPointerBusy())
            browser->runShowsWaiting();
    });
}

void vl_PresetManager::runShowsWaiting()
{
    for (auto& show : std::exchange (showsWaiting, {}))
        show();
}

bool vl_PresetManager::movePresetToFolder (const juce::File& source, const juce::File& targetFolder)
{
    const auto browsePath = getBrowsePath();

    if (! operations.movePresetToFolder (source, targetFolder))
        return false;

    showWhenRebuilt ([this, browsePath] { showRebuiltLibrary (browsePath); });
    return true;
}

bool vl_PresetManager::savePresetToFile (const juce::File& target) { return operations.savePresetToFile (target); }

vl::BrowserColours vl_PresetManager::getColours() const
{
    return { backgroundColour, panelColour, textColour, dimTextColour, accentColour, highlightColour };
}

//==============================================================================
void vl_PresetManager::itemSelected (const juce::ValueTree& node, int columnIndex)
{
    selectedPath = node[vl::libraryNodeProperty::path].toString();
    const auto type = vl::nodeTypeOf (node);

    if (type == vl::favoritesNodeType || (type == vl::folderNodeType && columnIndex < vl::maxBrowserColumns - 1))
    {
        const auto shown = type == vl::favoritesNodeType ? library.buildFavoritesNode() : node;
        removeColumnsAfter (columnIndex);
        addColumn (shown);

        for (int k = 0; k < getNumColumns(); ++k)
            getColumn (k)->getList().updateContent();

        resized();
        relabelForSelection (false);
        return;
    }

    if (type == vl::folderNodeType)
    {
        // A folder in the last column opens nothing further and loads nothing.
        relabelForSelection (false);
        return;
    }

    if (type != vl::presetNodeType && type != vl::sampleNodeType)
        return;

    // Columns opened on a folder selected before would show a second selection.
    removeColumnsAfter (columnIndex);
    resized();

    if (! revealing)
    {
        const auto file = fileFromPath (selectedPath);
        operations.applyPresetFile (file);

        // By the file itself: a favourite's file name may also name an earlier preset elsewhere,
        // and the columns may still show a tree older than the list.
        library.makeCurrent (file, (int) node.getProperty (vl::libraryNodeProperty::index, -1));
        processor->notifyPresetChanged();

        if (auto* top = getTopLevelComponent())
            top->repaint();
    }

    relabelForSelection (true);
}

void vl_PresetManager::columnSelectionCleared (int columnIndex)
{
    removeColumnsAfter (columnIndex);
    resized();
    followColumnSelection();
}

juce::ValueTree vl_PresetManager::shownSelection() const
{
    juce::ValueTree shown;

    // Along the open columns, each opened on the folder selected in the one before.
    for (int k = 0; k < getNumColumns(); ++k)
    {
        auto* column = getColumn (k);
        const auto row = column->getList().getSelectedRow();

        if (! juce::isPositiveAndBelow (row, column->getNode().getNumChildren()))
            break;

        shown = column->getNode().getChild (row);
        const auto type = vl::nodeTypeOf (shown);

        if (type != vl::folderNodeType && type != vl::favoritesNodeType)
            break;
    }

    return shown;
}

void vl_PresetManager::followColumnSelection()
{
    const auto shown = shownSelection();
    const auto type = vl::nodeTypeOf (shown);
    selectedPath = shown[vl::libraryNodeProperty::path].toString();
    relabelForSelection (type == vl::presetNodeType || type == vl::sampleNodeType);
}

void vl_PresetManager::relabelForSelection (bool presetSelected)
{
    namespace texts = editorText::browser;
    buttons[3]->setName (juce::translate (presetSelected ? texts::exportPresetLabel : texts::buttonLabels[3]));
    buttons[4]->setName (juce::translate (presetSelected ? texts::deletePresetLabel : texts::buttonLabels[4]));
    repaint (buttons[3]->getBounds());
    repaint (buttons[4]->getBounds());
}

//==============================================================================
void vl_PresetManager::buttonClicked (juce::Button* button)
{
    const auto id = button->getComponentID();

    if (id.isEmpty() || ! id.containsOnly ("0123456789") || id.length() > 1)
        return;

    tell ({});

    switch (id.getIntValue())
    {
        case 0:
            operations.copyToClipboard();
            hideBrowserAtOnce();
            break;

        case 1:
            operations.pasteFromClipboard();
            hideBrowserAtOnce();

            if (auto* top = getTopLevelComponent())
                top->repaint();
            break;

        case 2:
        {
            // Recorded now: the import rebuilds the model under the columns. The chooser belongs
            // to the operations, so it never answers once the browser is gone.
            const auto browsePath = getBrowsePath();
            operations.importPreset (selectedPath, [this, browsePath] (const juce::Result& result)
            {
                // What told that a large archive was being unpacked is done.
                tell ({});

                if (result.failed())
                {
                    if (result.getErrorMessage() == presetWindowText::importTooDeep)
                        tell (presetWindowText::importTooDeep);
                    else if (result.getErrorMessage() == vl::PresetFileOperations::importRunning)
                        tell (presetWindowText::importing);
                    else if (result.getErrorMessage() != vl::PresetFileOperations::importCancelled)
                        tell (presetWindowText::importFailed);

                    return;
                }

                showWhenRebuilt ([this, browsePath] { showRebuiltLibrary (browsePath); });
            });
            break;
        }

        case 3:
            operations.exportSelection (selectedPath, [this] (const juce::Result& result)
            {
                if (result.getErrorMessage() == presetWindowText::exportTooLarge)
                    tell (presetWindowText::exportTooLarge);
                else if (result.failed() && result.getErrorMessage() != vl::PresetFileOperations::exportCancelled)
                    tell (presetWindowText::exportFailed);
            });
            break;

        case 4: openDeleteWindow(); break;
        case 5: openSaveWindow(); break;
        case 6: startDownload(); break;

        case 7:
            restoreSnapshot();
            showBrowser (false);
            break;

        case 8: showBrowser (false); break;
        default: break;
    }
}

void vl_PresetManager::tell (const juce::String& untranslated)
{
    const auto text = untranslated.isEmpty() ? juce::String() : TRANS (untranslated);

    if (text == notice)
        return;

    notice = text;
    repaint (vl::roundedBounds (vl::browserNoticeArea (unit)));
}

void vl_PresetManager::openDeleteWindow()
{
    if (selectedPath.isEmpty())
        return;

    deleteWindow = std::make_unique<vl_PresetManagerDeleteWindow> (selectedPath);
    addAndMakeVisible (*deleteWindow);
    deleteWindow->unit = unit;
    deleteWindow->setBounds (getLocalBounds());
}

void vl_PresetManager::openSaveWindow()
{
    auto folder = presetsFolder;

    if (const auto selected = fileFromPath (selectedPath); selected != juce::File())
        folder = selected.existsAsFile() ? selected.getParentDirectory() : selected;

    // The selection stays the row the columns show: Delete and Export act on it after the
    // window has gone, however it went.
    saveWindow = std::make_unique<vl_PresetManagerSaveWindow> (this);
    addAndMakeVisible (*saveWindow);
    saveWindow->unit = unit;
    saveWindow->folderPath = folder.getFullPathName();
    saveWindow->setBounds (getLocalBounds());
}

void vl_PresetManager::startDownload()
{
    if (! vl_PresetManagerDownload::isOffered (*processor) || (download != nullptr && download->isRunning()))
        return;

    download.reset();
    downloadPanel = std::make_unique<vl_PresetManagerDownloadPanel>();
    downloadPanel->setUnit (unit);
    addAndMakeVisible (*downloadPanel);
    downloadPanel->setBounds (downloadPanelBounds (unit));

    download = std::make_unique<vl_PresetManagerDownload> (*processor, presetsFolder);
    download->onStatus = [this] (const juce::String& text, float progress, bool finished)
    {
        downloadPanel->updateDownloadStatus (text, progress, finished);
    };
    // The download has rescanned the program list itself; the library follows.
    download->onFinished = [this] (bool)
    {
        removeChildComponent (downloadPanel.get());
        rebuildLibrary();
        resized();
        repaint();
    };
    download->start();
}

juce::Component* vl_PresetManager::openWindow() const
{
    for (auto* window : { static_cast<juce::Component*> (saveWindow.get()),
                          static_cast<juce::Component*> (deleteWindow.get()) })
        if (window != nullptr && window->getParentComponent() == this && window->isVisible())
            return window;

    return nullptr;
}

void vl_PresetManager::removeWindows()
{
    // The windows stay owned until the next of their kind replaces them: one may be the caller.
    for (auto* window : { static_cast<juce::Component*> (saveWindow.get()),
                          static_cast<juce::Component*> (deleteWindow.get()) })
        if (window != nullptr && window->getParentComponent() == this)
            removeChildComponent (window);
}

bool vl_PresetManager::isButtonDown (int id) const
{
    return juce::isPositiveAndBelow (id, (int) buttons.size()) && vl::isHeldDown (*buttons[(size_t) id]);
}
