#include "presets/download/FactoryContentPackage.h"

#include "core/presets/PathSafety.h"

#include <juce_cryptography/juce_cryptography.h>

namespace vl
{
namespace
{
struct PlannedMove
{
    juce::File from, to;
};

/** Pairs every staged factory file with its place under "Factory"; false when one of them
    cannot go there (outside the presets folder, or a folder or link in the way). */
bool planMoves (const juce::File& stagedFactory, const juce::File& presetsFolder, juce::Array<PlannedMove>& moves)
{
    for (const auto& file : stagedFactory.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no))
    {
        const auto destination = resolveInsideFolder (presetsFolder, "Factory/" + file.getRelativePathFrom (stagedFactory));

        if (destination == juce::File() || destination.isDirectory() || destination.isSymbolicLink())
            return false;

        moves.add ({ file, destination });
    }

    return true;
}

bool moveIntoPlace (const juce::Array<PlannedMove>& moves)
{
    for (const auto& move : moves)
        if (move.to.getParentDirectory().createDirectory().failed() || ! move.from.moveFileTo (move.to))
            return false;

    return true;
}

PackageFailure unpackAndInstall (const juce::File& package, const juce::File& presetsFolder, const juce::File& staging,
                                 const SafeZipOptions& limits, const std::function<bool()>& shouldStop)
{
    {
        juce::ZipFile archive (package);

        if (archive.getNumEntries() == 0 || extractZipSafely (archive, staging, limits).result.failed())
            return PackageFailure::cannotUnpack;
    }

    if (shouldStop())
        return PackageFailure::cancelled;

    juce::Array<PlannedMove> moves;

    if (! planMoves (staging.getChildFile ("Factory"), presetsFolder, moves))
        return PackageFailure::cannotInstall;

    if (moves.isEmpty())
        return PackageFailure::noFactoryContent;

    return moveIntoPlace (moves) ? PackageFailure::none : PackageFailure::cannotInstall;
}
} // namespace

bool isSha256Text (const juce::String& text)
{
    return text.length() == 64 && text.containsOnly ("0123456789abcdefABCDEF");
}

juce::String sha256OfFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return {};

    juce::FileInputStream in (file);

    if (in.failedToOpen())
        return {};

    return juce::SHA256 (in).toHexString();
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

    if (! isSha256Text (expectedSha256) || ! sha256OfFile (package).equalsIgnoreCase (expectedSha256))
        return PackageFailure::checksumMismatch;

    if (shouldStop())
        return PackageFailure::cancelled;

    // A leftover of an earlier attempt goes first (a link of that name, not what it points at).
    const auto staging = factoryStagingFolder (presetsFolder);
    staging.deleteRecursively (false);

    const auto outcome = unpackAndInstall (package, presetsFolder, staging, limits, shouldStop);
    staging.deleteRecursively (false);
    return outcome;
}
} // namespace vl
