/*
 * Makes and locks a new staging folder under parent. Names are tried in order, from stem through
 * stem(99999). A name is passed over when isTaken claims it or when a folder of that name already
 * exists, so an existing folder is never reused. Any other failure to make, open or lock the
 * folder leaves the object invalid.
 */
#include "core/state/StagingFolder.h"

#include "core/state/Leftovers.h"


namespace vl
{
StagingFolder::StagingFolder (const juce::File& parent, const juce::String& stem,
                              const std::function<bool (const juce::String&)>& isTaken)
{
    const auto separator = juce::String::charToString (system::separator());
    // Trailing separators are trimmed so the join below puts exactly one separator between parent
    // and name.
    const auto parentPath = parent.getFullPathName().trimCharactersAtEnd (separator);

    if (! system::isFullPath (parent.getFullPathName()))
        return;

    for (int number = 1; number < 100000; ++number)
    {
        const auto name = stem + (number > 1 ? "(" + juce::String (number) + ")" : juce::String());

        if (isTaken && isTaken (name))
            continue;

        const juce::File candidate (parentPath + separator + name);
        const auto path = candidate.getFullPathName();

        // Only "already exists" moves on to the next name. Any other error leaves the object
        // without a folder.
        if (const auto error = system::makeFolder (path); error != 0)
        {
            if (system::isAlreadyThere (error))
                continue;

            return;
        }

        system::OpenFile open (path, system::OpenFile::Mode::folder);

        if (! open.isOpen())
        {
            // Opening failed, so the empty folder just made is removed rather than left behind.
            system::removeFolder (path);
            return;
        }

        // Locked before anything is put in; a cleaner that came first took the empty folder,
        // and the next name is tried.
        if (lockIfStillThere (open, candidate))
        {
            folder = candidate;
            lock = std::move (open);
            return;
        }
    }
}

StagingFolder::~StagingFolder() = default;
} // namespace vl
