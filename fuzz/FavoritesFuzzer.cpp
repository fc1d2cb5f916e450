// Favourites: "favorites.xml" in a small presets folder, read as every rebuild of the library
// reads it (loadFavorites, which prunes and may write the file again), then shown as the
// favourites column shows it. Every entry kept must name a preset file inside the folder;
// reading the file again must give the same list; the column shows only presets of the
// folder; nothing outside the folder changes.
#include "fuzz/support/FuzzSupport.h"
#include "fuzz/support/SmallLibrary.h"

#include "core/presets/PathSafety.h"
#include "core/presets/PresetFolderScan.h"
#include "presets/library/PresetLibrary.h"

using namespace ombrex::fuzz;

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    usePrivateHome();
    SmallLibrary::instance();
    return 0;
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
        require (entry.isNotEmpty() && file != juce::File() && vl::isStrictlyInside (small.folder, file)
                     && vl::hasPresetExtension (file.getFileName()) && vl::isPlainFile (file),
                 "a favourite kept that names no preset file inside the folder");
    }

    vl::PresetFavorites again (small.folder);
    again.loadFavorites();
    require (again.favorites == favorites.favorites, "favourites read again gave another list");

    const auto column = library.buildFavoritesNode();
    require (column.getNumChildren() <= favorites.favorites.size(), "more favourite rows than favourites");

    for (const auto& row : column)
    {
        const juce::File file (row[vl::libraryNodeProperty::path].toString());
        require (vl::isStrictlyInside (small.folder, file) && row[vl::libraryNodeProperty::name].toString().isNotEmpty(),
                 "a favourite row for a file outside the folder or without a name");
    }

    small.requireOutsideUntouched();
    return 0;
}
