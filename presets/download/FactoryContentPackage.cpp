#include "presets/download/FactoryContentPackage.h"

#include "core/presetfiles/PathSafety.h"
#include "core/state/AtomicFileWrite.h"

#include <juce_cryptography/juce_cryptography.h>

namespace vl
{
namespace
{
/** A stream that ends as soon as a stop is asked for, so that hashing a large package hears it. */
class StoppableInput : public juce::InputStream
{
public:
    StoppableInput (juce::InputStream& sourceIn, const std::function<bool()>& shouldStopIn)
        : source (sourceIn), shouldStop (shouldStopIn)
    {
    }

    bool wasStopped() const noexcept { return stopped; }

    juce::int64 getTotalLength() override { return source.getTotalLength(); }
    bool isExhausted() override { return stopped || source.isExhausted(); }
    juce::int64 getPosition() override { return source.getPosition(); }
    bool setPosition (juce::int64 position) override { return source.setPosition (position); }

    int read (void* destination, int maxBytes) override
    {
        // The hash reads 64 bytes at a time: asked about every 64 KB.
        if (shouldStop && (reads++ % 1024) == 0)
            stopped = stopped || shouldStop();

        return stopped ? 0 : source.read (destination, maxBytes);
    }

private:
    juce::InputStream& source;
    const std::function<bool()>& shouldStop;
    bool stopped = false;
    juce::uint64 reads = 0;
};

struct PlannedMove
{
    juce::File from, to;
};

/** Pairs every staged factory file with its place under "Factory"; false when one of them
    cannot go there (outside the presets folder, or a folder or link in the way). */
bool planMoves (const juce::File& stagedFactory, const juce::File& presetsFolder, juce::Array<PlannedMove>& moves,
                const std::function<bool()>& shouldStop)
{
    for (const auto& file : stagedFactory.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no))
    {
        if (shouldStop())
            return false;

        const auto destination = resolveInsideFolder (presetsFolder, "Factory/" + file.getRelativePathFrom (stagedFactory));

        if (destination == juce::File() || destination.isDirectory() || destination.isSymbolicLink())
            return false;

        moves.add ({ file, destination });
    }

    return true;
}

/** Moves the staged files into place, then syncs the folders that received them (the files
    were synced when they were unpacked), so that what is reported installed survives a power
    cut. */
bool moveIntoPlace (const juce::Array<PlannedMove>& moves, const juce::File& presetsFolder)
{
    juce::Array<juce::File> moved;
    auto ok = true;

    for (const auto& move : moves)
    {
        ok = move.to.getParentDirectory().createDirectory().wasOk() && move.from.moveFileTo (move.to);

        if (! ok)
            break;

        moved.add (move.to);
    }

    return syncFoldersDownTo (presetsFolder, moved).wasOk() && ok;
}

PackageFailure unpackAndInstall (const juce::File& package, const juce::File& presetsFolder, const juce::File& staging,
                                 const SafeZipOptions& limits, const std::function<bool()>& shouldStop)
{
    {
        juce::ZipFile archive (package);
        auto stoppable = limits;
        stoppable.shouldStop = shouldStop;

        if (archive.getNumEntries() == 0 || extractZipSafely (archive, staging, stoppable).result.failed())
            return shouldStop() ? PackageFailure::cancelled : PackageFailure::cannotUnpack;
    }

    juce::Array<PlannedMove> moves;

    if (! planMoves (childFile (staging, "Factory"), presetsFolder, moves, shouldStop))
        return shouldStop() ? PackageFailure::cancelled : PackageFailure::cannotInstall;

    if (moves.isEmpty())
        return PackageFailure::noFactoryContent;

    return moveIntoPlace (moves, presetsFolder) ? PackageFailure::none : PackageFailure::cannotInstall;
}
} // namespace

bool isSha256Text (const juce::String& text)
{
    return text.length() == 64 && text.containsOnly ("0123456789abcdefABCDEF");
}

juce::String sha256OfFile (const juce::File& file, const std::function<bool()>& shouldStop)
{
    if (! file.existsAsFile())
        return {};

    juce::FileInputStream in (file);

    if (in.failedToOpen())
        return {};

    StoppableInput stoppable (in, shouldStop);
    const auto hash = juce::SHA256 (stoppable).toHexString();
    return stoppable.wasStopped() ? juce::String() : hash;
}

juce::File factoryStagingFolder (const juce::File& presetsFolder)
{
    return presetsFolder.getChildFile (".factory-download");
}

SafeZipOptions factoryPackageLimits()
{
    SafeZipOptions limits;
    limits.maxEntryBytes = juce::int64 (512) << 20;
    limits.maxTotalBytes = juce::int64 (4) << 30;
    limits.maxEntries = 100000;
    return limits;
}

PackageFailure installFactoryPackage (const juce::File& package, const juce::String& expectedSha256,
                                      const juce::File& presetsFolder, const SafeZipOptions& limits,
                                      const std::function<bool()>& shouldStop)
{
    if (shouldStop())
        return PackageFailure::cancelled;

    const auto hash = sha256OfFile (package, shouldStop);

    if (shouldStop())
        return PackageFailure::cancelled;

    if (! isSha256Text (expectedSha256) || ! hash.equalsIgnoreCase (expectedSha256))
        return PackageFailure::checksumMismatch;

    // A leftover of an earlier attempt goes first (a link of that name, not what it points at).
    const auto staging = factoryStagingFolder (presetsFolder);
    staging.deleteRecursively (false);

    const auto outcome = unpackAndInstall (package, presetsFolder, staging, limits, shouldStop);
    staging.deleteRecursively (false);
    return outcome;
}
} // namespace vl
