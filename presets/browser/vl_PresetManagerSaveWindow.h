#pragma once

#include "presets/browser/PresetBrowserPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vl
{
/** Where the save window puts its dialog box and children in a window of W x H at unit u:
    the box (W/2 - 20u, H/2 - 10u, 40u, 20u); Cancel, Save and Random Name in a row 16u below
    its top from x0 = W/2 - 18u, 10u, 10u and W/7 wide, 11u apart, 3u high; the name field at
    (x0, top + 4.25u, 2.1 W/7 - u, 2u). Children's bounds are rounded coordinate by coordinate. */
struct SaveWindowLayout
{
    juce::Rectangle<float> dialog;
    juce::Rectangle<int> cancel, commit, random, nameField;
};

SaveWindowLayout saveWindowLayout (float width, float height, float unit);

/** What the save window asks before saving to `target` replaces what is there (one of its
    texts, untranslated), or null when it may save at once: when nothing is there, or when the
    current preset is saved again outside "Factory". A factory preset is never replaced
    without asking. */
const char* replaceQuestion (const PresetLibrary& library, const juce::File& target);
} // namespace vl

/** The Save Preset dialog, drawn over the whole browser panel: the target folder, a name
    field prefilled with the current preset name (all of it highlighted), a hint on making
    folders, and the buttons Cancel, Save and Random Name (invisible click targets with the
    ids "CANCEL", "COMMIT" and "RAND", drawn by paint).

    Save turns the typed name into a file through vl::presetFileForTypedName (a "/" makes
    folders); a refused name, a file that would be replaced (see vl::replaceQuestion; Save then
    reads Replace) or a failed save is told in the dialog, which stays open on the same
    folder with the typed name. A save makes the folders it needs and removes them again when
    it fails. On success the browser shows its rebuilt library down to the new preset and
    fades out. Message thread only. */
class vl_PresetManagerSaveWindow : public juce::Component,
                                   public juce::Button::Listener,
                                   public juce::TextEditor::Listener
{
public:
    /** The browser panel that opens the window over itself (not owned; may be null). */
    explicit vl_PresetManagerSaveWindow (vl::PresetBrowserPanel* manager);
    ~vl_PresetManagerSaveWindow() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Once shown, the name field asks for the keyboard (a host may keep it; the mouse still
        works). */
    void parentHierarchyChanged() override;

    /** "CANCEL" cancels, "COMMIT" saves, "RAND" fills in a random name; other ids do nothing. */
    void buttonClicked (juce::Button* button) override;

    /** Return in the name field saves. */
    void textEditorReturnKeyPressed (juce::TextEditor& field) override;

    /** Escape in the name field closes the window alone; the browser stays as it is. */
    void textEditorEscapeKeyPressed (juce::TextEditor& field) override;

    /** Typing another name clears what the dialog told about the last one. */
    void textEditorTextChanged (juce::TextEditor& field) override;

    /** Saves the current state under the typed name in `folderPath`. */
    void commitSave();

    /** What the dialog tells about the last Save (translated), or an empty string. */
    const juce::String& getNotice() const noexcept { return notice; }

    /** True while Save reads Replace: the next Save of the same name replaces the file. */
    bool isAskingToReplace() const noexcept { return askedTarget != juce::File(); }

    float unit;                  ///< the panel's unit at construction; the creator sets it again
    juce::String folderPath;     ///< full path of the target folder, set by the creator
    vl::PresetBrowserPanel* manager;
    std::unique_ptr<juce::TextButton> cancelButton, commitButton, randomButton;
    std::unique_ptr<juce::TextEditor> nameField;
    juce::Rectangle<float> dialogBounds;

private:
    float currentUnit() const;
    vl::BrowserColours colours() const;
    void cancel();
    void tell (const juce::String& untranslated);

    juce::String notice;
    juce::File askedTarget;      ///< the file the dialog asked about replacing
    juce::String askedName;      ///< the field's text when it asked

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (vl_PresetManagerSaveWindow)
};
