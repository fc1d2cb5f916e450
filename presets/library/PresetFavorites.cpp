#include "presets/library/PresetFavorites.h"

#include "core/presetfiles/PathSafety.h"
#include "core/presetfiles/PresetFolderScan.h"
#include "core/state/SafeXml.h"
#include "core/state/SettingsDocument.h"

namespace vl
{
PresetFavorites::PresetFavorites (const juce::File& folder)
    : presetsFolder (folder), favoritesFile (childFile (folder, "favorites.xml"))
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
    if (entryExists (favoritesFile) && ! readFavoritesFile (favoritesFile).has_value())
    {
        const auto kept = freeChildFile (presetsFolder, "favorites-unreadable", ".xml");

        if (kept == juce::File() || ! favoritesFile.moveFileTo (kept))
            return false;
    }

    juce::XmlElement root ("Favorites");
    root.setAttribute ("version", "1.0");

    // Last first, each put in front: the framework's append walks the whole list each time.
    for (int i = favorites.size(); --i >= 0;)
    {
        auto* favorite = new juce::XmlElement ("Favorite");
        favorite->setAttribute ("path", favorites[i]);
        root.prependChildElement (favorite);
    }

    return writePresetFile (favoritesFile, root);
}

void PresetFavorites::pruneFavorites()
{
    juce::StringArray kept;

    for (const auto& entry : favorites)
        if (favoriteFile (entry) != juce::File())
            kept.add (entry);

    if (kept.size() < favorites.size())
    {
        favorites = kept;
        saveFavorites();
    }
}

juce::String PresetFavorites::entryFor (const juce::File& presetFile) const
{
    return isBelowAsWritten (presetsFolder, presetFile) ? normalisedRelativePath (presetFile.getRelativePathFrom (presetsFolder))
                                                        : juce::String();
}

bool PresetFavorites::toggleFavorite (const juce::File& presetFile)
{
    const auto entry = entryFor (presetFile);

    if (entry.isEmpty() || (! favorites.contains (entry) && favoriteFile (entry) != presetFile))
        return false;

    const auto before = favorites;

    if (favorites.contains (entry))
        favorites.removeString (entry);
    else
        favorites.add (entry);

    // The file is the reference: a change it does not hold did not happen.
    if (saveFavorites())
        return true;

    favorites = before;
    return false;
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
