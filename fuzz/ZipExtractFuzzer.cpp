// The zip extractor every archive goes through, as its two kinds of caller use it: the bytes
// are an archive, unpacked into a folder three levels down a sandbox either as factory content
// from memory (installPresetArchive: the user's own presets are never replaced) or as an
// archive file (extractZipFileSafely), by the input's length. After each run nothing outside
// the target may have changed, nothing in it may be a link, the files in it must be exactly
// those reported installed (and the user's preset that was there), and that preset is whole.
#include "fuzz/support/FuzzSupport.h"

#include "core/presetfiles/FactoryPresetInstaller.h"
#include "core/presetfiles/PathSafety.h"
#include "core/presetfiles/SafeZip.h"

#include <map>

using namespace ombrex::fuzz;

namespace
{
constexpr auto usersPresetText = "the user's own preset";

struct Sandbox
{
    juce::File root = freshFolder ("zip-sandbox");
    juce::File target = root.getChildFile ("one/two/target");
    juce::File usersPreset = target.getChildFile ("User/Mine.vlpreset");
    juce::File archiveFile = freshFolder ("zip-input").getChildFile ("archive.zip");
};

Sandbox& sandbox()
{
    static auto* made = new Sandbox();
    return *made;
}

/** Everything below the sandbox but the target, with each file's content hash. */
std::map<juce::String, juce::String> outsideTarget()
{
    std::map<juce::String, juce::String> listing;
    const auto& box = sandbox();

    for (const auto& entry : juce::RangedDirectoryIterator (box.root, true, "*", juce::File::findFilesAndDirectories,
                                                            juce::File::FollowSymlinks::no))
    {
        const auto& file = entry.getFile();

        if (file == box.target || file.isAChildOf (box.target))
            continue;

        listing[file.getRelativePathFrom (box.root)]
            = file.isSymbolicLink() ? "link"
              : file.isDirectory() ? "folder" : juce::String (file.loadFileAsString().hashCode64());
    }

    return listing;
}
} // namespace

void ombrex::fuzz::prepareTarget()
{
    const auto& box = sandbox();

    for (const auto* path : { "one/canary.txt", "one/two/neighbour/inside.txt" })
    {
        const auto file = box.root.getChildFile (path);
        require (file.getParentDirectory().createDirectory().wasOk() && file.replaceWithText (path),
                 "could not set up the sandbox");
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto& box = sandbox();
    static const auto before = outsideTarget();

    box.target.deleteRecursively();
    require (box.usersPreset.getParentDirectory().createDirectory().wasOk()
             && box.usersPreset.replaceWithText (usersPresetText),
             "could not set up the target");

    const bool asFactoryContent = size % 2 == 0;
    vl::SafeZipResult outcome;
    int entries = 0;

    if (asFactoryContent)
    {
        outcome = installPresetArchive (box.target, data, size);
        juce::ZipFile archive (new juce::MemoryInputStream (data, size, false), true);
        entries = archive.getNumEntries();
    }
    else
    {
        placeFile (box.archiveFile, data, size);
        outcome = vl::extractZipFileSafely (box.archiveFile, box.target);
        juce::ZipFile archive (box.archiveFile);
        entries = archive.getNumEntries();
    }

    require (outsideTarget() == before, "the extraction changed something outside its target folder");
    require (box.usersPreset.loadFileAsString() == usersPresetText, "the extraction replaced the user's own preset");
    require (outcome.entriesInstalled >= 0 && outcome.entriesInstalled <= entries,
             "more entries installed than the archive has");
    require (outcome.result.failed() || outcome.entriesInstalled == entries, "a successful extraction left entries out");

    // The factory installer removes "__MACOSX" after unpacking.
    const auto macMetadata = box.target.getChildFile ("__MACOSX");

    for (const auto& file : outcome.installedFiles)
        require (asFactoryContent && file.isAChildOf (macMetadata) ? ! file.exists()
                                                                   : file.existsAsFile()
                                                                     && vl::isStrictlyInside (box.target, file),
                 "a file reported installed is not in the target");

    for (const auto& entry : juce::RangedDirectoryIterator (box.target, true, "*", juce::File::findFilesAndDirectories,
                                                            juce::File::FollowSymlinks::no))
    {
        const auto& file = entry.getFile();
        require (! file.isSymbolicLink(), "the extraction made a link");
        require (file.isDirectory() || file == box.usersPreset || outcome.installedFiles.contains (file),
                 "a file in the target that was not installed");
    }

    return 0;
}
