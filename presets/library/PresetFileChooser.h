#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace vl
{
/** The two dialogs of the preset import and export. Both answer later, on the message thread,
    through the callback: the chosen file or folder, or an empty File when the user cancelled.
    A new request replaces one still open. Tests give the answer themselves. */
class PresetFileChooser
{
public:
    virtual ~PresetFileChooser() = default;

    using Chosen = std::function<void (const juce::File&)>;

    /** One file to import (a preset or a zip archive), starting in `initialFolder`. */
    virtual void chooseFileToImport (const juce::File& initialFolder, Chosen chosen) = 0;

    /** The folder to export `fileName` into, starting in `initialFolder`. */
    virtual void chooseExportFolder (const juce::File& initialFolder, const juce::String& fileName, Chosen chosen) = 0;
};

/** The import dialog: titled "Import Preset Or Zip...", opened at `initialFolder`, any file. */
std::unique_ptr<juce::FileChooser> makeImportChooser (const juce::File& initialFolder, bool useNativeDialog,
                                                      bool treatPackagesAsFolders);

/** The framework's native dialogs, shown asynchronously (no modal loop inside a host). */
class NativePresetFileChooser final : public PresetFileChooser
{
public:
    void chooseFileToImport (const juce::File& initialFolder, Chosen chosen) override;
    void chooseExportFolder (const juce::File& initialFolder, const juce::String& fileName, Chosen chosen) override;

private:
    void launch (std::unique_ptr<juce::FileChooser> chooser, int flags, Chosen chosen);

    std::unique_ptr<juce::FileChooser> fileChooser;   ///< the last dialog, kept until the next
};
} // namespace vl
