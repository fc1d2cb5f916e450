#include "core/presetfiles/FactoryPresetInstaller.h"

#include "core/state/ScopedFileLock.h"

#include <BinaryData.h>

#include <filesystem>

vl::SafeZipResult installPresetArchive (const juce::File& presetsFolder, const void* archiveData, size_t archiveSize)
{
    // A failure here shows as failing entries below.
    presetsFolder.createDirectory();

    juce::ZipFile archive (new juce::MemoryInputStream (archiveData, archiveSize, true), true);

    vl::SafeZipOptions options;
    options.mayReplace = [] (const juce::String& relativePath)
    {
        return ! relativePath.startsWithIgnoreCase ("User/");
    };

    auto outcome = vl::extractZipSafely (archive, presetsFolder, options);

    // Only a real folder: a link of that name is removed, never what it points at.
    const auto macMetadata = presetsFolder.getChildFile ("__MACOSX");

    if (macMetadata.isSymbolicLink())
        macMetadata.deleteFile();
    else if (macMetadata.isDirectory())
        macMetadata.deleteRecursively (false);

    presetsFolder.getChildFile ("User").createDirectory();
    return outcome;
}

vl::SafeZipResult installFactoryPresets (const juce::File& presetsFolder)
{
    return installPresetArchive (presetsFolder, BinaryData::Presets_zip, (size_t) BinaryData::Presets_zipSize);
}

bool installFactoryPresetsIfMissing (const juce::File& presetsFolder, int waitMs)
{
    const auto marker = presetsFolder.getChildFile ("Factory/FX/Phenomenology.vlpreset");

    // One installation at a time, whoever asks (instances, a host's preset indexer, in any
    // process): the presets folder itself is locked, and one that waited finds the marker.
    // The marker is looked for only under the lock: it is unpacked before much of the rest, so
    // one seen while another installs does not mean that the presets are all there. The folder
    // is made as the standard library makes folders, which takes one that another process
    // makes at the same moment as made: JUCE's gives up, and the lock would then find no folder.
    std::error_code ignored;
    std::filesystem::create_directories (presetsFolder.getFullPathName().toStdString(), ignored);

    if (! presetsFolder.isDirectory())
        return false;

    const vl::ScopedFileLock lock (presetsFolder, waitMs);

    if (! lock.isHeld() || marker.exists())
        return false;

    installFactoryPresets (presetsFolder);
    return true;
}
