#pragma once

#include "presets/library/PresetClipboard.h"
#include "presets/library/PresetFileChooser.h"
#include "presets/library/PresetLibrary.h"

#include <atomic>
#include <thread>

namespace vl
{
/** What moves settings documents between the processor, preset files, the clipboard and zip
    archives: applying, saving and moving presets, the state as text, and the import and export
    behind the browser's buttons. Every operation that changes the presets folder ends in the
    library's updateFromDisk (library and program list rebuilt once, over the same folder; a large
    library in the background), so a caller that shows the library only needs to show the
    rebuilt tree once it is in (PresetLibrary::whenRebuilt); the host is told then. Names and paths from
    outside become files only inside the presets folder; nothing existing is replaced except by
    savePresetToFile, whose caller decides. Message thread only. */
class PresetFileOperations : private juce::AsyncUpdater
{
public:
    using Finished = std::function<void (const juce::Result&)>;

    /** The failures an import or export reports when the user cancelled its dialog. */
    static constexpr const char* importCancelled = "Import cancelled";
    static constexpr const char* exportCancelled = "Export cancelled";

    explicit PresetFileOperations (PresetLibrary& library,
                                   std::unique_ptr<PresetFileChooser> chooser = std::make_unique<NativePresetFileChooser>(),
                                   std::unique_ptr<PresetClipboard> clipboard = std::make_unique<SystemPresetClipboard>());

    /** Stops an archive import that runs (no more entries unpacked, nothing moved into place)
        and waits for it; its `finished` is not called. */
    ~PresetFileOperations() override;

    /** Applies a preset file's document to the processor (context 0). A file that cannot be
        read or is not XML sets the current preset name to "Error Loading Preset"; another kind
        of document changes nothing. True when a settings document was applied. Tells nobody. */
    bool applyPresetFile (const juce::File& presetFile);

    /** Saves the current state as the preset file `target`, a ".vlpreset" file inside the
        presets folder whose folder exists (and that is no folder itself): the current preset name becomes the target's name
        first, so the file carries it; an existing file is replaced. On success the folder
        changed (the target becomes the current program) and the host is told; on failure the
        old name is kept. */
    bool savePresetToFile (const juce::File& target);

    /** Moves a preset file or folder of the library into another folder of it (the presets
        folder itself included) when its name is free there. Refused: anything outside the
        presets folder, the top-level "Factory" and "User" folders, a folder into itself or
        below itself. On success the folder changed (a moved current preset stays current) and
        the host is told. */
    bool movePresetToFolder (const juce::File& source, const juce::File& targetFolder);

    /** The current state as a settings document in preset-file text. */
    juce::String getStateXmlText() const;

    /** Applies a settings document given as text (no context); true when it was one. */
    bool restoreStateFromXmlText (const juce::String& text);

    void copyToClipboard();
    bool pasteFromClipboard();

    /** Import (button 2): asks for a file on the desktop, then importFile into the folder that
        `selectedPath` (the last selected node's "path") stands for: the presets folder when it
        is empty, itself when it is a folder, else its parent. `finished` gets the outcome (a
        failure when cancelled, or importRunning while another import runs). A large archive is
        unpacked on a thread of its own (isImporting meanwhile), `finished` told on the message
        thread once it is in place. */
    void importPreset (const juce::String& selectedPath, Finished finished);

    static constexpr const char* importRunning = "An import is running";

    /** A large archive's import runs in the background. */
    bool isImporting() const noexcept { return importer.joinable(); }

    /** Called when a large archive's import starts in the background (what shows it). */
    std::function<void()> onImportStarted;

    /** The size from which an archive is unpacked in the background: more entries than this,
        or more than this many kilobytes unpacked. */
    int backgroundImportFrom = 1000;

    /** Export (button 3): asks for a folder on the desktop, then exportFile of what
        `selectedPath` names. Nothing to export fails at once, without a dialog. */
    void exportSelection (const juce::String& selectedPath, Finished finished);

    /** Imports a chosen file into a folder of the library, by extension (ignoring case):
        ".zip" unpacks the archive's folders and presets (hidden entries and "__MACOSX" left
        out; every entry checked first, see vl::extractZipSafely) into a new folder named after
        the archive; ".vlpreset" applies the document and saves it there (savePresetToFile).
        A name that exists gets a free one ("Pack(2)"). Nothing is written unless all of it is. */
    juce::Result importFile (const juce::File& chosen, const juce::File& destinationFolder);

    /** Exports a folder of the library as "<folder>.zip" (every regular file below it, hidden
        ones included, by relative path, stored) or a preset file byte for byte into
        `chosenFolder`, under a free name there. The file is written whole or not at all
        (replaceFileAtomically): a full disk or a failed write leaves nothing there. */
    juce::Result exportFile (const juce::File& source, const juce::File& chosenFolder);

    /** The folder an import with this selection writes into, or an empty File when the
        selection lies outside the presets folder. */
    juce::File importDestination (const juce::String& selectedPath) const;

    PresetLibrary& library;
    vl_AudioProcessor& processor;

private:
    bool isSettingsDocument (const juce::XmlElement& element) const;
    juce::Result importArchive (const juce::File& archive, const juce::File& destinationFolder);
    /** The archive unpacked and moved into place, the library not told: touches only the disk. */
    struct Unpacked
    {
        juce::Result result = juce::Result::ok();
        int toRead = 0;   ///< what reading the presets moved in costs, in presets of a usual size
    };

    static Unpacked unpackArchive (const juce::File& presetsFolder, const juce::File& archive,
                                   const juce::File& destinationFolder, const std::atomic<bool>* stop);
    bool isLargeArchive (const juce::File& archive) const;
    void handleAsyncUpdate() override;
    juce::Result importPresetDocument (const juce::File& presetFile, const juce::File& destinationFolder);
    bool isInsideLibrary (const juce::File& file) const;

    std::unique_ptr<PresetFileChooser> fileChooser;
    std::unique_ptr<PresetClipboard> clipboard;

    // The archive import in the background: its thread (joined on the message thread), what it
    // gave, who waits for it, and the stop its destructor sets.
    std::thread importer;
    Unpacked imported;
    Finished importFinished;
    std::atomic<bool> stopImport { false };
};
} // namespace vl
