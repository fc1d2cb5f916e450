// Favourites: "favorites.xml" in a small presets folder, read as every rebuild of the library
// reads it (loadFavorites, which prunes and may write the file again), then shown as the
// favourites column shows it. Every entry kept must be a plain relative path naming a preset
// file below the folder; reading the file again must give the same list; the column shows
// only presets of the folder; a file the reader refuses is kept, byte for byte, beside the
// one the next star writes; nothing outside the folder changes.
#include "fuzz/support/FuzzSupport.h"
#include "fuzz/support/SmallLibrary.h"

#include "core/presetfiles/PathSafety.h"
#include "core/presetfiles/PresetFolderScan.h"
#include "presets/library/PresetLibrary.h"

#include <cstring>

using namespace ombrex::fuzz;

void ombrex::fuzz::prepareTarget()
{
    SmallLibrary::instance();
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto& small = SmallLibrary::instance();
    vl::PresetLibrary library (*small.processor, small.folder);
    auto& favorites = library.favorites;
    placeFile (favorites.favoritesFile, data, size);

    favorites.loadFavorites();

    for (const auto& entry : favorites.favorites)
    {
        const auto file = favorites.favoriteFile (entry);
        require (entry.isNotEmpty() && entry == vl::normalisedRelativePath (entry)
                 && file == vl::childFile (small.folder, entry)
                     && vl::isBelowAsWritten (small.folder, file) && vl::isPresetFile (file),
                 "a favourite kept that is not a plain path to a preset file of the folder");
    }

    vl::PresetFavorites again (small.folder);
    again.loadFavorites();
    require (again.favorites == favorites.favorites, "favourites read again gave another list");

    const auto column = library.buildFavoritesNode();
    require (column.getNumChildren() <= favorites.favorites.size(), "more favourite rows than favourites");

    for (const auto& row : column)
    {
        const juce::File file (row[vl::libraryNodeProperty::path].toString());
        require (vl::isBelowAsWritten (small.folder, file) && row[vl::libraryNodeProperty::name].toString().isNotEmpty(),
                 "a favourite row for a file outside the folder or without a name");
    }

    if (! vl::PresetFavorites::readFavoritesFile (favorites.favoritesFile).has_value())
    {
        const auto star = small.folder.getChildFile ("User/Mine.vlpreset");
        const auto kept = small.folder.getChildFile ("favorites-unreadable.xml");
        require (favorites.toggleFavorite (star), "a star refused beside an unreadable favourites file");

        juce::MemoryBlock keptBytes;
        require (kept.loadFileAsData (keptBytes) && keptBytes.getSize() == size
                     && (size == 0 || std::memcmp (keptBytes.getData(), data, size) == 0),
                 "an unreadable favourites file was not kept as it was");
        require (vl::PresetFavorites::readFavoritesFile (favorites.favoritesFile).value_or (juce::StringArray())
                     == juce::StringArray ("User/Mine.vlpreset"),
                 "the star did not write a readable favourites file");
        kept.deleteFile();
    }

    small.requireOutsideUntouched();
    return 0;
}
