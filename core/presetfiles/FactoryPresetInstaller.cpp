#include "core/presetfiles/FactoryPresetInstaller.h"

#include "core/state/AtomicFileWrite.h"
#include "core/state/SafeXml.h"
#include "core/state/ScopedFileLock.h"
#include "core/state/SettingsDocument.h"

#include <BinaryData.h>

namespace
{
void addOutcome (vl::SafeZipResult& total, const vl::SafeZipResult& part)
{
    if (total.result.wasOk())
        total.result = part.result;

    total.entriesInstalled += part.entriesInstalled;
    total.installedFiles.addArray (part.installedFiles);
}

bool isMarker (const juce::String& relativePath)
{
    return relativePath == factoryMarkerPath;
}
} // namespace

bool isFactoryInstallComplete (const juce::File& presetsFolder)
{
    const auto marker = presetsFolder.getChildFile (factoryMarkerPath);

    if (marker.isDirectory())
        return true;

    const auto document = vl::parseXmlFile (marker);
    return document != nullptr && settingsDocumentParameters (*document, "OmbrexSettings") != nullptr;
}

vl::SafeZipResult installPresetArchive (const juce::File& presetsFolder, const void* archiveData, size_t archiveSize)
{
    // A failure here shows as failing entries below.
    vl::makeFoldersDurably (presetsFolder);

    juce::ZipFile archive (new juce::MemoryInputStream (archiveData, archiveSize, true), true);

    // The user's files are theirs, except one left empty (a power cut during an installation
    // does that): it holds nothing to keep.
    vl::SafeZipOptions options;
    options.mayReplace = [&presetsFolder] (const juce::String& relativePath)
    {
        return ! relativePath.startsWithIgnoreCase ("User/") || presetsFolder.getChildFile (relativePath).getSize() == 0;
    };

    // The marker goes in last, once everything else is on the disk: a power cut at any moment
    // leaves either no marker, and the next start installs again, or the whole installation.
    options.include = [] (const juce::String& relativePath, bool) { return ! isMarker (relativePath); };
    auto outcome = vl::extractZipSafely (archive, presetsFolder, options);

    // Only a real folder: a link of that name is removed, never what it points at.
    const auto macMetadata = presetsFolder.getChildFile ("__MACOSX");

    const auto removed = macMetadata.isSymbolicLink() ? macMetadata.deleteFile()
                                                      : macMetadata.isDirectory() && macMetadata.deleteRecursively (false);

    if (removed)
        vl::syncFolder (presetsFolder);

    vl::makeFoldersDurably (presetsFolder.getChildFile ("User"));

    if (outcome.result.wasOk())
    {
        options.include = [] (const juce::String& relativePath, bool isFolder)
        { return ! isFolder && isMarker (relativePath); };
        addOutcome (outcome, vl::extractZipSafely (archive, presetsFolder, options));
    }

    return outcome;
}

vl::SafeZipResult installFactoryPresets (const juce::File& presetsFolder)
{
    return installPresetArchive (presetsFolder, BinaryData::Presets_zip, (size_t) BinaryData::Presets_zipSize);
}

bool installFactoryPresetsIfMissing (const juce::File& presetsFolder, int waitMs)
{
    // One installation at a time, whoever asks (instances, a host's preset indexer, in any
    // process): the presets folder itself is locked, and one that waited finds the marker.
    // A folder that another process makes at the same moment counts as made, or the lock
    // would find no folder.
    vl::makeFoldersDurably (presetsFolder);

    if (! presetsFolder.isDirectory())
        return false;

    const vl::ScopedFileLock lock (presetsFolder, waitMs);

    if (! lock.isHeld() || isFactoryInstallComplete (presetsFolder))
        return false;

    installFactoryPresets (presetsFolder);
    return true;
}
