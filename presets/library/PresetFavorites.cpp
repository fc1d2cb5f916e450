#include "presets/library/PresetFavorites.h"

#include "core/presets/PathSafety.h"
#include "core/presets/PresetFolderScan.h"
#include "core/state/SafeXml.h"
#include "core/state/SettingsDocument.h"

namespace vl
{
PresetFavorites::PresetFavorites (const juce::File& folder)
    : presetsFolder (folder), favoritesFile (folder.getChildFile ("favorites.xml"))
{
}

void PresetFavorites::loadFavorites()
{
    favorites.clear();

    const auto root = parseXmlFile (favoritesFile);

    if (root == nullptr || ! root->getTagName().equalsIgnoreCase ("Favorites"))
        return;

    for (const auto* child : root->getChildIterator())
    {
        if (! child->getTagName().equalsIgnoreCase ("Favorite"))
            continue;

        const auto path = child->getStringAttribute ("path");

        if (path.isNotEmpty())
            favorites.add (path);
    }

    pruneFavorites();
}

bool PresetFavorites::saveFavorites() const
{
    juce::XmlElement root ("Favorites");
    root.setAttribute ("version", "1.0");

    for (const auto& entry : favorites)
        root.createNewChildElement ("Favorite")->setAttribute ("path", entry);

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

bool PresetFavorites::toggleFavorite (const juce::File& presetFile)
{
    const auto entry = presetFile.getRelativePathFrom (presetsFolder);

    if (! favorites.contains (entry) && favoriteFile (entry) != presetFile)
        return false;

    if (favorites.contains (entry))
        favorites.removeString (entry);
    else
        favorites.add (entry);

    saveFavorites();
    return true;
}

bool PresetFavorites::isFavorite (const juce::File& presetFile) const
{
    return favorites.contains (presetFile.getRelativePathFrom (presetsFolder));
}

juce::File PresetFavorites::favoriteFile (const juce::String& entry) const
{
    const auto file = resolveInsideFolder (presetsFolder, entry);

    if (file == juce::File() || ! isPresetFile (file))
        return {};

    return file;
}
} // namespace vl
