#include "presets/library/PresetFavorites.h"

#include "core/presetfiles/PathSafety.h"
#include "core/presetfiles/PresetFolderScan.h"
#include "core/state/SafeXml.h"
#include "core/state/ScopedFileLock.h"
#include "core/state/SettingsDocument.h"
#include "platform/system/SystemFiles.h"

namespace vl
{
namespace
{
/** Long enough for another instance's read and write of the file, short enough that the
    message thread never stalls for a holder that hangs: the star then fails and says so. */
constexpr int lockTimeoutMs = 100;
} // namespace

PresetFavorites::PresetFavorites (const juce::File& folder)
    : presetsFolder (folder), favoritesFile (childFile (folder, "favorites.xml")),
      lockFile (childFile (folder, ".favorites.lock"))
{
}

std::optional<juce::StringArray> PresetFavorites::readFavoritesFile (const juce::File& file)
{
    const auto root = parseXmlFile (file);

    if (root == nullptr || ! root->getTagName().equalsIgnoreCase ("Favorites"))
        return std::nullopt;

    juce::StringArray entries;

    for (const auto* child : root->getChildIterator())
    {
        if (! child->getTagName().equalsIgnoreCase ("Favorite"))
            continue;

        const auto path = child->getStringAttribute ("path");
        const auto plain = normalisedRelativePath (path);

        // A path that has no plain form stays as written, for pruning to drop.
        if (path.isNotEmpty())
            entries.add (plain.isNotEmpty() ? plain : path);
    }

    return entries;
}

void PresetFavorites::loadFavorites()
{
    favorites = readFavoritesFile (favoritesFile).value_or (juce::StringArray());
    pruneFavorites();
}

bool PresetFavorites::saveFavorites() const
{
    const ScopedFileLock lock (lockFile, lockTimeoutMs);
    return lock.isHeld() && writeEntries (favorites);
}

bool PresetFavorites::writeEntries (const juce::StringArray& entries) const
{
    if (entryExists (favoritesFile) && ! readFavoritesFile (favoritesFile).has_value())
    {
        const auto kept = freeChildFile (presetsFolder, "favorites-unreadable", ".xml");

        if (kept == juce::File() || ! favoritesFile.moveFileTo (kept))
            return false;
    }

    juce::XmlElement root ("Favorites");
    root.setAttribute ("version", "1.0");

    // Last first, each put in front: the framework's append walks the whole list each time.
    for (int i = entries.size(); --i >= 0;)
    {
        auto* favorite = new juce::XmlElement ("Favorite");
        favorite->setAttribute ("path", entries[i]);
        root.prependChildElement (favorite);
    }

    return writePresetFile (favoritesFile, root);
}

bool PresetFavorites::isStale (const juce::String& entry) const
{
    if (childFile (presetsFolder, entry) == juce::File())
        return true;

    if (favoriteFile (entry) != juce::File())
        return false;

    // Why there is no preset: walked name by name, the first name that is not there was
    // deleted or moved, unless a link on the way leads nowhere just now.
    const auto separator = juce::String::charToString (system::separator());
    auto path = presetsFolder.getFullPathName().trimCharactersAtEnd (separator);

    for (const auto& name : juce::StringArray::fromTokens (normalisedRelativePath (entry), "/", ""))
    {
        path << separator << name;
        const auto info = system::lookAt (path);

        if (! info.exists)
            return info.notThere;

        if (info.isLink && info.kind == system::EntryKind::missing)
            return false;
    }

    return true; // there, but a folder or another kind of file
}

void PresetFavorites::pruneFavorites()
{
    const auto removeStale = [this] (juce::StringArray& entries)
    {
        const auto before = entries.size();
        entries.strings.removeIf ([this] (const juce::String& entry) { return isStale (entry); });
        return entries.size() < before;
    };

    if (! removeStale (favorites))
        return;

    // Pruned again from the file as it is now: another instance may have starred since. Only
    // when nobody holds the lock: the file can as well be pruned at a later load.
    const ScopedFileLock lock (lockFile, 0);

    if (! lock.isHeld())
        return;

    if (auto current = readFavoritesFile (favoritesFile))
    {
        if (removeStale (*current))
            writeEntries (*current);

        favorites = *current;
    }
}

juce::String PresetFavorites::entryFor (const juce::File& presetFile) const
{
    // The plain form, with the platform's separators: backslashes on Windows.
    const auto relative = normalisedRelativePath (presetFile.getRelativePathFrom (presetsFolder));
    return isBelowAsWritten (presetsFolder, presetFile) ? relative.replaceCharacter ('/', system::separator())
                                                        : juce::String();
}

bool PresetFavorites::toggleFavorite (const juce::File& presetFile)
{
    const auto entry = entryFor (presetFile);

    if (entry.isEmpty())
        return false;

    const ScopedFileLock lock (lockFile, lockTimeoutMs);

    // The file is the reference: a change it does not hold did not happen, and the stars show
    // what it holds (it is replaced whole, so it can be read without the lock).
    const auto showFile = [this]
    {
        favorites = readFavoritesFile (favoritesFile).value_or (juce::StringArray());
        return false;
    };

    if (! lock.isHeld())
        return showFile();

    // An unreadable file counts as empty here; writeEntries keeps it aside.
    auto entries = readFavoritesFile (favoritesFile).value_or (juce::StringArray());

    if (entries.contains (entry))
        entries.removeString (entry);
    else if (favoriteFile (entry) == presetFile)
        entries.add (entry);
    else
        return false;

    if (! writeEntries (entries))
        return showFile();

    favorites = entries;
    return true;
}

bool PresetFavorites::isFavorite (const juce::File& presetFile) const
{
    const auto entry = entryFor (presetFile);
    return entry.isNotEmpty() && favorites.contains (entry);
}

juce::File PresetFavorites::favoriteFile (const juce::String& entry) const
{
    const auto file = childFile (presetsFolder, entry);
    return file != juce::File() && isPresetFile (file) ? file : juce::File();
}
} // namespace vl
