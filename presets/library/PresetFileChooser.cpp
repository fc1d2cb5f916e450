/*
 * Builds the framework's file dialogs for preset import and export and shows them without a modal
 * loop, each answer going to the caller's callback. Both requests pass through launch, which keeps
 * the dialog object in the member so that it lives until the next request replaces it.
 */
#include "presets/library/PresetFileChooser.h"

namespace vl
{
std::unique_ptr<juce::FileChooser> makeImportChooser (const juce::File& initialFolder, bool useNativeDialog,
                                                      bool treatPackagesAsFolders)
{
    // An empty pattern list is "*" to the framework.
    return std::make_unique<juce::FileChooser> ("Import Preset Or Zip...", initialFolder, juce::String(),
                                                useNativeDialog, treatPackagesAsFolders);
}

void NativePresetFileChooser::chooseFileToImport (const juce::File& initialFolder, Chosen chosen)
{
    // Native dialog, packages not browsed as folders, and only files can be picked.
    launch (makeImportChooser (initialFolder, true, false),
            juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
            std::move (chosen));
}

void NativePresetFileChooser::chooseExportFolder (const juce::File& initialFolder, const juce::String& fileName,
                                                  Chosen chosen)
{
    // Only folders can be picked; `fileName` is passed to the dialog as its initial file name.
    launch (std::make_unique<juce::FileChooser> ("Export to...", initialFolder, fileName, true),
            juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
            std::move (chosen));
}

void NativePresetFileChooser::launch (std::unique_ptr<juce::FileChooser> chooser, int flags, Chosen chosen)
{
    // Replacing the last dialog closes it without an answer: the framework drops its callback.
    fileChooser = std::move (chooser);
    // The callback is moved into the lambda, so it lives exactly as long as the dialog's own
    // callback.
    fileChooser->launchAsync (flags, [chosen = std::move (chosen)] (const juce::FileChooser& dialog)
    {
        chosen (dialog.getResult());
    });
}
} // namespace vl
