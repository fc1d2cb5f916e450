// The zip extractor every archive goes through (factory content, imports): the bytes are an
// archive, unpacked into a folder three levels down a sandbox. After each run nothing outside
// the target may have changed, nothing in it may be a link, and the files in it must be
// exactly those the result reports installed.
#include "fuzz/support/FuzzSupport.h"

#include "core/presets/PathSafety.h"
#include "core/presets/SafeZip.h"

#include <map>

using namespace ombrex::fuzz;

namespace
{
struct Sandbox
{
    juce::File root = freshFolder ("zip-sandbox");
    juce::File target = root.getChildFile ("one/two/target");
};

Sandbox& sandbox()
{
    static auto* made = new Sandbox();
    return *made;
}

/** Everything below a folder but the target, with each file's size and content hash. */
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
            = file.isSymbolicLink() ? "link" : file.isDirectory() ? "folder" : juce::String (file.loadFileAsString().hashCode64());
    }

    return listing;
}

/** Small limits, so that a bomb is refused quickly. */
vl::SafeZipOptions limits()
{
    vl::SafeZipOptions options;
    options.maxEntryBytes = 256 * 1024;
    options.maxTotalBytes = 1024 * 1024;
    options.maxEntries = 256;
    return options;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    usePrivateHome();
    const auto& box = sandbox();
    for (const auto* path : { "one/canary.txt", "one/two/neighbour/inside.txt" })
    {
        const auto file = box.root.getChildFile (path);
        require (file.getParentDirectory().createDirectory().wasOk() && file.replaceWithText (path),
                 "could not set up the sandbox");
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto& box = sandbox();
    static const auto before = outsideTarget();

    box.target.deleteRecursively();

    juce::ZipFile archive (new juce::MemoryInputStream (data, size, false), true);
    const auto options = limits();
    const auto outcome = vl::extractZipSafely (archive, box.target, options);

    require (outsideTarget() == before, "the extraction changed something outside its target folder");
    require (outcome.entriesInstalled >= 0 && outcome.entriesInstalled <= archive.getNumEntries(),
             "more entries installed than the archive has");
    require (outcome.result.failed() || outcome.entriesInstalled == archive.getNumEntries(),
             "a successful extraction left entries out");

    for (const auto& file : outcome.installedFiles)
        require (file.existsAsFile() && vl::isStrictlyInside (box.target, file), "a file reported installed is not in the target");

    // Every file in the target is one the result reports: no staging leftovers.
    for (const auto& entry : juce::RangedDirectoryIterator (box.target, true, "*", juce::File::findFilesAndDirectories,
                                                            juce::File::FollowSymlinks::no))
    {
        const auto& file = entry.getFile();
        require (! file.isSymbolicLink(), "the extraction made a link");
        require (file.isDirectory() || outcome.installedFiles.contains (file), "a file in the target that was not installed");
        require (file.isDirectory() || file.getSize() <= options.maxEntryBytes, "a file larger than the entry limit");
    }

    return 0;
}
