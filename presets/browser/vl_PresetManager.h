#pragma once

#include "core/processor/vl_AudioProcessor.h"
#include "editor/look/Animation.h"
#include "presets/browser/BrowserLayout.h"
#include "presets/browser/PresetBrowserPanel.h"
#include "presets/library/PresetFileOperations.h"
#include "presets/browser/vl_PresetManagerColumn.h"
#include "presets/browser/vl_PresetManagerDeleteWindow.h"
#include "presets/download/vl_PresetManagerDownload.h"
#include "presets/download/vl_PresetManagerDownloadPanel.h"
#include "presets/browser/vl_PresetManagerSaveWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

/** The preset browser: an overlay over the whole editor that the editor creates hidden and
    fades in from the preset display. It browses the library (vl::PresetLibrary) in up to four
    columns beside a strip of nine command buttons, loads what is selected, steps through the
    presets for the editor's arrows, and restores the state it was opened with on Cancel or
    Escape. Its command buttons are transparent click targets with tooltips; the browser paints
    their faces. Save and Delete open their windows over the browser.

    The library model and the file operations do the work; the browser shows the tree they
    built. After an operation that changed the presets folder (which rebuilt the model, or has
    a large one rebuilt in the background), the browser recreates its columns and opens the same
    folders again (the browse path) once the model is in (vl::PresetLibrary::whenRebuilt).

    Message thread only. */
class vl_PresetManager : public juce::Component,
                         public juce::DragAndDropContainer,
                         public juce::Button::Listener,
                         public vl::PresetBrowserPanel
{
public:
    static constexpr int fadeMs = 250;

    vl_PresetManager (vl_AudioProcessor& processor, const juce::File& presetsFolder);

    /** The same with the import and export dialogs and the clipboard given (tests). */
    vl_PresetManager (vl_AudioProcessor& processor, const juce::File& presetsFolder,
                      std::unique_ptr<vl::PresetFileChooser> chooser, std::unique_ptr<vl::PresetClipboard> clipboard);

    ~vl_PresetManager() override;

    //==============================================================================
    /** Fades in (taking the state, name and preset file to return to, then revealing the
        current preset in the columns, with the stars the favourites file holds now) or out.
        Hiding removes an open save or delete window. */
    void showBrowser (bool show);

    /** Hides the browser at once, without a fade and without restoring anything. */
    void hideBrowserAtOnce() override;

    /** Loads the next or previous preset of the library's list, wrapping around, and tells
        the host; from an index outside the list it lands on the first (forward) or the last
        (backward) preset. Nothing when the list is empty. */
    void stepPreset (bool forward);

    /** The preset file at the processor's `currentProgram`, or an empty file outside the list. */
    juce::File getCurrentPresetFile() const;

    /** The editor's Regular and Semibold typefaces (rows, and the bold labels and selected rows). */
    void setTypefaces (juce::Typeface::Ptr regular, juce::Typeface::Ptr bold);

    /** The font a row's name is drawn in: the Semibold typeface when the row is selected, the
        Regular one otherwise, or the preset display's pixel font when that typeface lacks a
        character of the name (Japanese, say), as the display draws it. */
    juce::Font rowNameFont (const juce::String& name, bool selected, float height);

    /** Stars or unstars a preset (vl::PresetFavorites::toggleFavorite); one that could not be
        saved is told in the strip, and the stars show what the favourites file holds. */
    bool toggleFavorite (const juce::File& presetFile);
    bool isFavorite (const juce::File& presetFile) const;

    //==============================================================================
    /** What a selected row does: opens the next column on a folder or the favourites, or loads
        a preset (unless revealing) and closes the columns after its own, and relabels the
        Export and Delete buttons. */
    void itemSelected (const juce::ValueTree& node, int columnIndex);

    /** A column's rows were all deselected (the Left key): the columns after it close, and
        the selection becomes what the columns still show. */
    void columnSelectionCleared (int columnIndex);

    /** The row the columns show selected, which Delete and Export act on and the button
        labels name: the selected row of the last column along the open ones, each opened on
        the folder (or the favourites) selected in the column before; invalid for none. */
    juce::ValueTree shownSelection() const;

    void buttonClicked (juce::Button* button) override;

    /** Builds the library from disk again and shows it: column 0 on the root only, then the
        folders of `reopen` opened again (vl::PresetLibrary::updateFromDisk: a large library
        shows once it is rebuilt in the background). */
    void rebuildLibrary (const juce::StringArray& reopen = {});

    /** Shows the library tree as the model has it now: every column removed, column 0 on the
        root, the panel laid out, then the folders of `browsePath` opened again. For once an
        operation's rebuild is in (vl::PresetLibrary::whenRebuilt; record the browse path
        before the operation: the columns still show the old tree until this). */
    void showRebuiltLibrary (const juce::StringArray& browsePath = {}) override;

    /** What shows the rebuilt library waits, in order, for a press or drag on the browser to
        end: the columns under the pointer stay until it is released. */
    void showWhenRebuilt (std::function<void()> show) override;

    /** Fades the browser out, restoring nothing (as Return does). */
    void fadeOut() override { showBrowser (false); }

    /** Moves a library item into a folder (vl::PresetFileOperations::movePresetToFolder); on
        success the columns are recreated and the browse path opened again once the rebuild is in. */
    bool movePresetToFolder (const juce::File& source, const juce::File& targetFolder);

    /** Saves the current state as a preset file (for the save window); on success the model
        is rebuilt, so the caller shows it once it is in (showRebuiltLibrary, from
        vl::PresetLibrary::whenRebuilt) and reveals the new preset. */
    bool savePresetToFile (const juce::File& target) override;

    /** Applies the state taken when the browser was shown, with its preset name, and makes its
        preset file current again (found by file, so a save, move or delete since then cannot
        point the index at another preset). Nothing when no state was taken. */
    void restoreSnapshot();

    //==============================================================================
    /** The names of the Folder or Favorites rows selected in the columns, in column order. */
    juce::StringArray getBrowsePath() const override;
    /** Selects the recorded names again, column by column, opening their columns. */
    void restoreBrowsePath (const juce::StringArray& browsePath);
    /** Opens the columns down to the current preset and selects its row, loading nothing. */
    void revealCurrentPreset() override;
    void selectFirstRow (int columnIndex);
    void focusColumn (int columnIndex);

    //==============================================================================
    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;

    /** While the save window is open, the focus coming to the browser or a column goes on to
        its name field: the window may get the focus only after the field asked for it (a host
        that takes the focus after the Save Preset click and hands it back), and the framework
        then gives it back to what held it before. */
    void focusGained (FocusChangeType cause) override;
    void focusOfChildComponentChanged (FocusChangeType cause) override;

    // What the save and delete windows ask of the browser (vl::PresetBrowserPanel).
    float getUnit() const noexcept override { return unit; }
    vl::BrowserColours getColours() const override;
    juce::Typeface::Ptr getBoldTypeface() const override { return boldTypeface; }
    vl::PresetLibrary& getLibrary() noexcept override { return library; }

    int getNumColumns() const;
    vl_PresetManagerColumn* getColumn (int columnIndex) const;
    juce::TextButton& getButton (int id) const { return *buttons[(size_t) id]; }
    const juce::String& getSelectedPath() const noexcept { return selectedPath; }
    bool isRevealing() const noexcept { return revealing; }
    vl_PresetManagerSaveWindow* getSaveWindow() const noexcept { return saveWindow.get(); }
    vl_PresetManagerDeleteWindow* getDeleteWindow() const noexcept { return deleteWindow.get(); }

    /** What the strip tells about the last import, export or star that failed (translated),
        or an empty string; cleared by the next button and by showing the browser. */
    const juce::String& getNotice() const noexcept { return notice; }

    /** The face of a button: whether it counts as pressed now (a mouse button held down on
        it). The panel paints from this. */
    bool isButtonDown (int id) const;

    //==============================================================================
    vl_AudioProcessor* processor;
    const juce::File presetsFolder;
    vl::PresetLibrary library;
    vl::PresetFileOperations operations;

    juce::Typeface::Ptr regularTypeface, boldTypeface;
    /** The preset display's typeface, made when a row's name first needs it. */
    juce::Typeface::Ptr nameFallbackTypeface;
    /** The layout unit: one hundredth of the width (9 before the first layout). */
    float unit = 9.0f;
    // The colours of vl::BrowserColours, under the names the panel and its columns paint with.
    const juce::Colour backgroundColour { vl::BrowserColours().background };
    const juce::Colour panelColour { vl::BrowserColours().panel };
    const juce::Colour textColour { vl::BrowserColours().text };
    const juce::Colour dimTextColour { vl::BrowserColours().dimText };
    const juce::Colour accentColour { vl::BrowserColours().accent };
    const juce::Colour highlightColour { vl::BrowserColours().highlight };

private:
    /** A mouse button is held down on the browser (a row being dragged too). */
    bool isPointerBusy() const;
    /** What waits for the pointer runs once the event that released it is handled. */
    void pointerReleased();
    void runShowsWaiting();

    void addColumn (const juce::ValueTree& node);
    void removeColumnsAfter (int columnIndex);
    void openSaveWindow();
    void openDeleteWindow();
    void startDownload();
    void removeWindows();
    /** The window (save or delete) open over the browser, or null. */
    juce::Component* openWindow() const;
    void passFocusToTheSaveWindow();
    void relabelForSelection (bool presetSelected);
    /** `selectedPath` and the Export and Delete labels made to name shownSelection(). */
    void followColumnSelection();
    void revealRows (const juce::File& presetFile);
    void stepFade (float progress);
    void tell (const juce::String& untranslated);

    juce::String stateSnapshot;
    juce::String savedPresetName;
    int savedProgram = 0;
    juce::File savedPresetFile;
    bool revealing = false;

    vl::BrowserLayout layout;
    juce::String selectedPath;
    juce::String notice;
    juce::CriticalSection columnLock;
    juce::OwnedArray<vl_PresetManagerColumn> columns;
    std::array<std::unique_ptr<juce::TextButton>, 9> buttons;
    std::unique_ptr<juce::Drawable> copyIcon, pasteIcon;
    std::unique_ptr<vl_PresetManagerDeleteWindow> deleteWindow;
    std::unique_ptr<vl_PresetManagerSaveWindow> saveWindow;
    std::unique_ptr<vl_PresetManagerDownloadPanel> downloadPanel;
    std::unique_ptr<vl_PresetManagerDownload> download;
    // What shows a rebuilt library, waiting for the pointer; the release of any press on the
    // browser or its children lets it run.
    std::vector<std::function<void()>> showsWaiting;
    struct PointerWatch : juce::MouseListener
    {
        explicit PointerWatch (vl_PresetManager& ownerIn) : owner (ownerIn) {}
        void mouseUp (const juce::MouseEvent&) override { owner.pointerReleased(); }
        vl_PresetManager& owner;
    };
    PointerWatch pointerWatch { *this };

    // The fade in and out, from the alpha the browser has when it starts.
    vl::Tween fadeTween;
    float fadeFrom = 0.0f, fadeTarget = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (vl_PresetManager)
};
