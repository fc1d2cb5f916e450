/*
 * Carries out the preset window's file actions on the library: loading and saving preset
 * documents, moving entries, copying the state as XML text through a clipboard, importing a preset
 * or zip archive, and exporting a preset or folder. Each action checks that its paths lie inside
 * the presets folder, works on disk, and on success has the library rebuild from disk. Import and
 * export run in the chooser's callback; a large archive is unpacked on a worker thread whose end
 * reaches the message thread through an async update, which joins it and rebuilds. The destructor
 * asks the worker to stop and joins it.
 */
#include "presets/library/PresetFileOperations.h"

#include "core/presetfiles/PathSafety.h"
#include "core/presetfiles/PresetsFolder.h"
#include "core/presetfiles/SafeZip.h"
#include "core/state/AtomicFileWrite.h"
#include "core/state/Leftovers.h"
#include "core/state/SafeXml.h"
#include "core/state/SettingsDocument.h"
#include "core/state/StagingFolder.h"
#include "presets/library/PresetNames.h"
#include "presets/library/PresetWindowTexts.h"
#include "platform/system/SystemFiles.h"

#include <optional>
#include <utility>

namespace vl
{
namespace
{
juce::File desktopFolder()
{
    // Both dialogs open on the desktop.
    return juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
}

/** True for a file of our own that is still being written: a writer's temporary file, or
    anything in a staging folder (what died half way is gone by the time this is asked). */
bool isBeingWritten (const juce::File& folder, const juce::File& file)
{
    // Split by the platform separator so that every name on the way is checked: a staging folder
    // at any depth marks the files under it.
    const auto relative = file.getRelativePathFrom (folder);

    for (const auto& name : juce::StringArray::fromTokens (relative, juce::File::getSeparatorString(), ""))
        if (isLeftoverName (name))
            return true;

    return false;
}

/** Every regular file stored below a folder (hidden ones included; links inside are not
    followed: the archive holds the folder's own files) as one stored entry per file, named by
    its path relative to the folder; leftovers of writes that died go first, and our own
    files still being written by another instance stay out. The limits are those an import
    accepts. */
juce::Result writeFolderArchive (const juce::File& folder, const juce::File& archive)
{
    const SafeZipOptions limits;
    juce::ZipFile::Builder builder;
    juce::int64 total = 0;
    int count = 0;

    // An import would refuse more entries than this: a larger folder is not walked to its end.
    juce::Array<juce::File> found;

    // Directories are kept in `found` too, so that leftover names among them reach the cleanup
    // below.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories,
                                                            juce::File::FollowSymlinks::no))
    {
        found.add (entry.getFile());

        if (! entry.isDirectory() && ! isLeftoverName (entry.getFile().getFileName()) && ++count > limits.maxEntries)
            return juce::Result::fail (presetWindowText::exportTooLarge);
    }

    // Restarted: the second pass counts only the files actually stored.
    count = 0;

    // Runs before anything is added, so a path that still carries a leftover name afterwards
    // belongs to a write in progress and is skipped below.
    for (const auto& entry : found)
        if (isLeftoverName (entry.getFileName()))
            removeIfAbandoned (entry);

    for (const auto& file : found)
    {
        // Directories from the walk drop out here, as does anything below a leftover name.
        if (! isPlainFile (file) || isBeingWritten (folder, file))
            continue;

        const auto size = file.getSize();
        total += size;

        // Limits run per file on the stored files only; the first file past any of them ends the
        // export with nothing written.
        if (++count > limits.maxEntries || size > limits.maxEntryBytes || total > limits.maxTotalBytes)
            return juce::Result::fail (presetWindowText::exportTooLarge);

        // Level 0 stores the entry uncompressed, named by its path relative to the exported
        // folder.
        builder.addFile (file, 0, file.getRelativePathFrom (folder));
    }

    // The builder reads the listed files only now, while filling the stream.
    return replaceFileAtomically (archive,
                                  [&builder] (juce::OutputStream& out) { return builder.writeToStream (out, nullptr); });
}

/** The one entry of a folder when that is a folder. */
std::optional<juce::File> onlyFolderIn (const juce::File& folder)
{
    // Hidden entries are ignored, so a hidden file beside the pack's folder does not stop it from
    // counting as the only one.
    const auto what = juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles;
    const auto entries = folder.findChildFiles (what, false, "*", juce::File::FollowSymlinks::no);

    // Staging holding only "Pack/" gives Pack; holding "Pack/" and "a.vlpreset" gives nothing, and
    // the caller uses staging itself.
    if (entries.size() == 1 && isPlainFolder (entries.getReference (0)))
        return entries.getReference (0);

    return std::nullopt;
}

/** True for the path of a zip entry that an import leaves out: hidden, or macOS metadata. */
bool isHiddenOrMetadata (const juce::String& relativePath)
{
    // Zip entry paths use "/": "Pack/.hidden/a.vlpreset" or "__MACOSX/Pack/a.vlpreset" is left
    // out.
    for (const auto& part : juce::StringArray::fromTokens (relativePath, "/", ""))
        if (part.startsWithChar ('.') || part == "__MACOSX")
            return true;

    return false;
}
} // namespace

PresetFileOperations::PresetFileOperations (PresetLibrary& libraryIn, std::unique_ptr<PresetFileChooser> chooser,
                                            std::unique_ptr<PresetClipboard> clipboardIn)
    : library (libraryIn), processor (libraryIn.processor), fileChooser (std::move (chooser)),
      clipboard (std::move (clipboardIn))
{
}

PresetFileOperations::~PresetFileOperations()
{
    // stopImport is what unpackArchive's shouldStop reads, so an unpack in progress ends early;
    // the join then keeps the worker from touching members that are about to go.
    stopImport = true;

    if (importer.joinable())
        importer.join();
}

bool PresetFileOperations::isSettingsDocument (const juce::XmlElement& element) const
{
    // A document counts when settingsDocumentParameters finds parameters for the processor's state
    // tag.
    return settingsDocumentParameters (element, processor.stateTag) != nullptr;
}

bool PresetFileOperations::isInsideLibrary (const juce::File& file) const
{
    // The presets folder itself counts, unlike isStrictlyInside.
    return isRootOrInside (library.presetsFolder, file);
}

//==============================================================================
bool PresetFileOperations::applyPresetFile (const juce::File& presetFile)
{
    const auto document = parseXmlFile (presetFile);

    // A document that cannot be parsed marks the name as an error; one that parses but is not a
    // settings document leaves name and state as they were.
    if (document == nullptr)
    {
        processor.currentPresetName = "Error Loading Preset";
        return false;
    }

    if (! isSettingsDocument (*document))
        return false;

    processor.loadStateFromXml (document.get(), 0);
    return true;
}

bool PresetFileOperations::savePresetToFile (const juce::File& target)
{
    // An existing preset file at the target is written over; a folder there, a missing parent or a
    // path at or outside the presets folder is refused.
    if (! isStrictlyInside (library.presetsFolder, target) || ! hasPresetExtension (target.getFileName())
        || ! target.getParentDirectory().isDirectory() || target.isDirectory())
        return false;

    const auto previousName = processor.currentPresetName;
    // Set before saving so that the document carries the new name; put back when the write fails.
    processor.currentPresetName = target.getFileNameWithoutExtension();

    juce::XmlElement document (processor.stateTag);
    processor.saveStateToXml (document, {});

    if (! writePresetFile (target, document))
    {
        processor.currentPresetName = previousName;
        return false;
    }

    // The library is rebuilt around the written file, and the host hears of the change only once
    // that rebuild is in.
    library.updateFromDisk (true, target);
    library.whenRebuilt ([&owner = processor] { owner.notifyPresetChanged(); });
    return true;
}

bool PresetFileOperations::movePresetToFolder (const juce::File& source, const juce::File& targetFolder)
{
    if (source == juce::File() || ! source.exists() || ! targetFolder.isDirectory())
        return false;

    if (! isStrictlyInside (library.presetsFolder, source) || ! isInsideLibrary (targetFolder))
        return false;

    // Only a plain folder or a plain preset file moves, and no fixed library folder.
    const auto isFolder = isPlainFolder (source);

    if (! isFolder && ! isPlainPresetFile (source))
        return false;

    if (isFolder && isFixedLibraryFolder (library.presetsFolder, source))
        return false;

    // A folder cannot go into itself or anywhere below it.
    if (targetFolder == source || targetFolder.isAChildOf (source))
        return false;

    const auto destination = childFile (targetFolder, source.getFileName());

    // Nothing is written over; a link at the destination is refused even when it leads nowhere.
    if (destination == juce::File() || destination.exists() || destination.isSymbolicLink())
        return false;

    const auto current = library.getCurrentPresetFile();
    // Where the current preset ends up: with current "User/Pads/Soft.vlpreset" and "User/Pads"
    // moved into "Factory", it becomes "Factory/Pads/Soft.vlpreset"; a current preset outside the
    // moved entry gives an empty file.
    const auto movedCurrent = current == source ? destination
                            : current.isAChildOf (source) ? childFile (destination, current.getRelativePathFrom (source))
                                                          : juce::File();

    if (! source.moveFileTo (destination))
        return false;

    // Both folders, so that the move outlives a power cut (it was made; a failed sync changes
    // nothing of that).
    syncFolder (source.getParentDirectory());
    syncFolder (targetFolder);

    library.updateFromDisk (true, movedCurrent);
    library.whenRebuilt ([&owner = processor] { owner.notifyPresetChanged(); });
    return true;
}

//==============================================================================
juce::String PresetFileOperations::getStateXmlText() const
{
    // The same document savePresetToFile writes, as text.
    juce::XmlElement document (processor.stateTag);
    processor.saveStateToXml (document, {});
    return presetFileText (document);
}

bool PresetFileOperations::restoreStateFromXmlText (const juce::String& text)
{
    // The size is checked in UTF-8 bytes before parsing, against the same cap as a file.
    if ((juce::int64) text.getNumBytesAsUTF8() > maxXmlFileBytes)
        return false;

    const auto document = parseXmlText (text);

    if (document == nullptr || ! isSettingsDocument (*document))
        return false;

    processor.loadStateFromXml (document.get(), {});
    return true;
}

void PresetFileOperations::copyToClipboard()
{
    clipboard->copyText (getStateXmlText());
}

bool PresetFileOperations::pasteFromClipboard()
{
    return restoreStateFromXmlText (clipboard->getText());
}

//==============================================================================
juce::File PresetFileOperations::importDestination (const juce::String& selectedPath) const
{
    // No selection imports into the presets folder itself.
    if (selectedPath.isEmpty())
        return library.presetsFolder;

    // A relative path gives an empty file, which importPreset reports as outside the presets
    // folder.
    if (! system::isFullPath (selectedPath))
        return {};

    const juce::File selected (selectedPath);
    // A selected file stands for the folder holding it.
    const auto folder = selected.isDirectory() ? selected : selected.getParentDirectory();
    return isInsideLibrary (folder) ? folder : juce::File();
}

void PresetFileOperations::importPreset (const juce::String& selectedPath, Finished finished)
{
    const auto destination = importDestination (selectedPath);

    if (destination == juce::File())
    {
        if (finished)
            finished (juce::Result::fail ("The selection is outside the presets folder"));

        return;
    }

    // The chooser is ours: it never answers once we are gone.
    fileChooser->chooseFileToImport (desktopFolder(), [this, destination, finished] (const juce::File& chosen)
    {
        // Checked when the dialog answers, since a background import may have started since the
        // request.
        if (isImporting())
        {
            if (finished)
                finished (juce::Result::fail (importRunning));

            return;
        }

        // Unpacking a large archive would hold the message thread for seconds.
        if (chosen.getFileExtension().equalsIgnoreCase (".zip") && isInsideLibrary (destination) && destination.isDirectory()
            && isLargeArchive (chosen))
        {
            importFinished = finished;
            // The presets folder is copied into the lambda so that the worker never reads the
            // library; `imported` is read only after the join.
            importer = std::thread ([this, chosen, destination, presetsFolder = library.presetsFolder]
            {
                imported = unpackArchive (presetsFolder, chosen, destination, &stopImport);
                triggerAsyncUpdate();
            });

            if (onImportStarted)
                onImportStarted();

            return;
        }

        // A cancelled dialog is reported as a failure with importCancelled.
        const auto result = chosen == juce::File() ? juce::Result::fail (importCancelled)
                                                   : importFile (chosen, destination);

        if (finished)
            finished (result);
    });
}

bool PresetFileOperations::isLargeArchive (const juce::File& archive) const
{
    // A chosen entry that is not a plain file is never large; importFile then deals with it on
    // this thread.
    if (! isPlainFile (archive))
        return false;

    juce::ZipFile zip (archive);
    juce::int64 unpacked = 0;

    for (int i = 0; i < zip.getNumEntries(); ++i)
        unpacked += zip.getEntry (i)->uncompressedSize;

    // One number bounds both: with backgroundImportFrom at N, more than N entries or more than N
    // KiB unpacked goes to the worker.
    return zip.getNumEntries() > backgroundImportFrom || unpacked > backgroundImportFrom * juce::int64 (1024);
}

void PresetFileOperations::handleAsyncUpdate()
{
    // The join comes first: only after it are the worker's writes to `imported` sure to be seen
    // here.
    importer.join();

    if (imported.result.wasOk())
        library.updateFromDisk (true, {}, imported.toRead);

    // The callback is cleared before it runs, so an import it starts keeps its own callback.
    if (auto finished = std::exchange (importFinished, {}))
        finished (imported.result);
}

juce::Result PresetFileOperations::importFile (const juce::File& chosen, const juce::File& destinationFolder)
{
    // Checked again because the dialog answers later and the folder may be gone by then.
    if (destinationFolder == juce::File() || ! isInsideLibrary (destinationFolder) || ! destinationFolder.isDirectory())
        return juce::Result::fail ("The destination is not a folder of the presets folder");

    const auto extension = chosen.getFileExtension();

    // Extensions compare ignoring case; any other extension fails with a message naming the file.
    if (extension.equalsIgnoreCase (".zip"))
        return importArchive (chosen, destinationFolder);

    if (extension.equalsIgnoreCase (".vlpreset"))
        return importPresetDocument (chosen, destinationFolder);

    return juce::Result::fail (chosen.getFileName() + " is neither a preset nor a zip archive");
}

juce::Result PresetFileOperations::importArchive (const juce::File& archive, const juce::File& destinationFolder)
{
    // No stop flag: this runs on the message thread to its end.
    const auto unpacked = unpackArchive (library.presetsFolder, archive, destinationFolder, nullptr);

    if (unpacked.result.wasOk())
        library.updateFromDisk (true, {}, unpacked.toRead);

    return unpacked.result;
}

PresetFileOperations::Unpacked PresetFileOperations::unpackArchive (const juce::File& presetsFolder,
                                                                   const juce::File& archive,
                                                                   const juce::File& destinationFolder,
                                                                   const std::atomic<bool>* stop)
{
    // What an import that died here left, unless another instance is still importing.
    removeAbandonedIn (destinationFolder, isStagingFolderName);

    // Unpacked whole into a hidden folder (which no scan lists), then moved in under a free name.
    const StagingFolder stage (destinationFolder, ".importing");
    const auto& staging = stage.getFolder();

    // Without a staging folder nothing is unpacked.
    if (! stage.isValid())
        return { juce::Result::fail ("Could not make a folder in " + destinationFolder.getFullPathName()) };

    SafeZipOptions options;

    // Only the background import can be stopped, through the flag the destructor sets.
    if (stop != nullptr)
        options.shouldStop = [stop] { return stop->load(); };

    // Folders are kept and files only with the preset extension, so an archive of only a readme
    // installs nothing and fails as holding no presets.
    options.include = [] (const juce::String& relativePath, bool isFolder)
    {
        return ! isHiddenOrMetadata (relativePath) && (isFolder || hasPresetExtension (relativePath));
    };

    const auto outcome = extractZipFileSafely (archive, staging, options);
    auto result = outcome.result;

    if (result.wasOk() && outcome.installedFiles.isEmpty())
        result = juce::Result::fail (archive.getFileName() + " holds no presets");

    if (result.failed())
    {
        // Also runs when the unpack was stopped: nothing of a failed import stays.
        staging.deleteRecursively();
        return { result };
    }

    // Most packs are zipped with a folder of their own around everything: its content is what
    // goes into the folder named after the archive, or it would lie a level below the rest.
    const auto content = onlyFolderIn (staging).value_or (staging);
    // Named after the archive, with "Imported" when that name is not acceptable, under a free name
    // ("Pack(2)" when "Pack" is taken).
    const auto folder = freeChildFile (destinationFolder,
                                       makeAcceptableName (archive.getFileNameWithoutExtension(), "Imported"), {});

    // What the library would not list could never be chosen.
    for (const auto& file : outcome.installedFiles)
        if (folderDepth (presetsFolder, childFile (folder, file.getRelativePathFrom (content))) > presetScanDepth)
        {
            // Depth is measured at each file's final place, under `folder` rather than in staging.
            staging.deleteRecursively();
            return { juce::Result::fail (presetWindowText::importTooDeep) };
        }

    // Reading them is what the rebuild after costs: a preset of a usual size is a few kilobytes.
    juce::int64 bytes = 0;

    // Summed while the files still lie in staging, before the move.
    for (const auto& file : outcome.installedFiles)
        bytes += file.getSize();

    // The move renames `content`, the pack's own folder or staging itself, to the free name.
    if (folder == juce::File() || ! content.moveFileTo (folder))
    {
        staging.deleteRecursively();
        return { juce::Result::fail ("Could not create " + folder.getFullPathName()) };
    }

    if (content != staging)
        staging.deleteFile();

    // Whole or nothing: a move that may not outlive a power cut is taken back. (The staging
    // name is free again now, perhaps another import's: only the moved folder is removed.)
    if (result = syncFolder (destinationFolder); result.failed())
    {
        // Only the moved folder is removed, since the staging name may belong to another import by
        // now.
        folder.deleteRecursively();
        return { result };
    }

    // toRead counts the files plus one per 16 KiB, capped at 2^30: ten presets of 4 KiB give 10 +
    // 40960 / 16384 = 12.
    return { result, outcome.installedFiles.size() + (int) std::min<juce::int64> (bytes / 16384, 1 << 30) };
}

juce::Result PresetFileOperations::importPresetDocument (const juce::File& presetFile, const juce::File& destinationFolder)
{
    const auto document = parseXmlFile (presetFile);

    if (document == nullptr || ! isSettingsDocument (*document))
        return juce::Result::fail (presetFile.getFileName() + " is not a readable preset");

    // Loaded first because savePresetToFile writes the processor's state; the sound changes even
    // when the write then fails.
    processor.loadStateFromXml (document.get(), {});

    // A free name, so that no preset of the library is written over.
    const auto target = freeChildFile (destinationFolder,
                                       makeAcceptableName (presetFile.getFileNameWithoutExtension(), "Imported"),
                                       ".vlpreset");

    if (! savePresetToFile (target))
        return juce::Result::fail ("Could not write " + target.getFullPathName());

    return juce::Result::ok();
}

//==============================================================================
void PresetFileOperations::exportSelection (const juce::String& selectedPath, Finished finished)
{
    // A relative path gives an empty file, which fails the check below.
    const auto source = system::isFullPath (selectedPath) ? juce::File (selectedPath) : juce::File();
    const auto isFolder = source.isDirectory();
    const auto isPreset = isPresetFile (source);

    // Read where the library lists it, a user's link on the way followed.
    if (! isBelowAsWritten (library.presetsFolder, source) || ! (isFolder || isPreset))
    {
        if (finished)
            finished (juce::Result::fail ("Nothing to export"));

        return;
    }

    // A folder is offered as "<name>.zip", a preset under its own file name.
    fileChooser->chooseExportFolder (desktopFolder(), isFolder ? source.getFileName() + ".zip" : source.getFileName(),
                                     [this, source, finished] (const juce::File& folder)
    {
        const auto result = folder == juce::File() ? juce::Result::fail (exportCancelled)
                                                   : exportFile (source, folder);

        if (finished)
            finished (result);
    });
}

juce::Result PresetFileOperations::exportFile (const juce::File& source, const juce::File& chosenFolder)
{
    if (! chosenFolder.isDirectory())
        return juce::Result::fail ("No folder to export into");

    // Checked again at the answer, since the dialog answers later.
    if (! isBelowAsWritten (library.presetsFolder, source))
        return juce::Result::fail ("Nothing to export");

    const auto isFolder = source.isDirectory();

    // A preset above the XML size cap is not exported.
    if (! isFolder && (! isPresetFile (source) || source.getSize() > maxXmlFileBytes))
        return juce::Result::fail (source.getFileName() + " is not a preset to export");

    // Free names, so that nothing already in the chosen folder is written over.
    const auto destination = isFolder ? freeChildFile (chosenFolder, source.getFileName(), ".zip")
                                      : freeChildFile (chosenFolder, source.getFileNameWithoutExtension(),
                                                       source.getFileExtension());

    if (destination == juce::File())
        return juce::Result::fail ("No free name for " + source.getFileName() + " in " + chosenFolder.getFullPathName());

    // A folder is zipped; a preset is copied as it is.
    return isFolder ? writeFolderArchive (source, destination) : replaceFileWithCopy (destination, source);
}
} // namespace vl
